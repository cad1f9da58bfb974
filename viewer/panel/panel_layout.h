#pragma once
// The control panel's form: its controls with ids, captions, kinds and
// rectangles in dialog units (108 x 463 for the "Lucida Console" 7 pt font),
// top to bottom. The Qt panel builds its widgets from this table.

#include <cstdint>
#include <span>

namespace kestrel {

namespace panel_id {
inline constexpr int kNone = -1;  // captions without an id
inline constexpr int kUrl1 = 1039;
inline constexpr int kUrl2 = 1040;
inline constexpr int kTopWindow = 1042;
inline constexpr int kProjectCaption = 1050;
inline constexpr int kProjectLoad = 1049;
inline constexpr int kProjectSave = 1048;
inline constexpr int kProjectSpare = 1047;
inline constexpr int kSculptCaption = 1033;
inline constexpr int kSculptLoad = 1005;
inline constexpr int kSculptErase = 1004;
inline constexpr int kSculptUpdate = 1023;
inline constexpr int kSculptSpare = 1024;
inline constexpr int kImageList = 1001;
inline constexpr int kTextureCaption = 1034;
inline constexpr int kTextureLoad = 1028;
inline constexpr int kCapture = 1037;
inline constexpr int kCaptureSave = 1038;
inline constexpr int kTexturePreview = 1026;
inline constexpr int kValuesCaption = 1035;
inline constexpr int kMoveX = 1003;
inline constexpr int kMoveY = 1007;
inline constexpr int kMoveZ = 1009;
inline constexpr int kRotateX = 1011;
inline constexpr int kRotateY = 1013;
inline constexpr int kRotateZ = 1015;
inline constexpr int kScaleX = 1017;
inline constexpr int kScaleY = 1019;
inline constexpr int kScaleZ = 1021;
inline constexpr int kPeerScale = 1041;
inline constexpr int kDisplayCaption = 1036;
inline constexpr int kLevel = 1025;
inline constexpr int kX90 = 1029;
inline constexpr int kY90 = 1030;
inline constexpr int kZ90 = 1031;
inline constexpr int kFront = 1032;
inline constexpr int kUp = 1043;
inline constexpr int kDown = 1044;
inline constexpr int kLeft = 1045;
inline constexpr int kRight = 1046;
}  // namespace panel_id

// The nine number fields in the order of the spin fields (Move X .. Scale Z).
inline constexpr int kSpinFieldIds[9] = {panel_id::kMoveX,   panel_id::kMoveY,   panel_id::kMoveZ,
                                         panel_id::kRotateX, panel_id::kRotateY, panel_id::kRotateZ,
                                         panel_id::kScaleX,  panel_id::kScaleY,  panel_id::kScaleZ};

// The eight buttons that act on the 3D view.
inline constexpr int kDisplayButtonIds[8] = {panel_id::kX90,   panel_id::kY90,  panel_id::kZ90,
                                             panel_id::kFront, panel_id::kUp,   panel_id::kDown,
                                             panel_id::kLeft,  panel_id::kRight};

// The level combo's items; the third keeps its leading space.
inline constexpr const char* kLevelItems[3] = {"33 x 33", "17 x 17", " 9 x 9"};

enum class ControlKind {
    PictureButton,   // a picture that opens a web page
    CheckBox,        // "To top window"
    SectionCaption,  // a light-blue section bar
    Button,
    HiddenButton,  // hidden and disabled, no action
    ImageList,
    TexturePreview,
    Label,         // a centred caption of a row
    NumberField,   // number edit with its spin
    ReadOnlyEdit,  // the centred peer-scale field
    LevelCombo,
};

struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

struct PanelControl {
    int id;
    ControlKind kind;
    const char* caption;         // the text it shows ("" for none)
    const char* accessibleName;  // what assistive tools announce
    DialogRect rect;             // dialog units
};

inline constexpr DialogRect kPanelSize{0, 0, 108, 463};

// Every control of the form, top to bottom (also the tab order).
std::span<const PanelControl> panelControls();
// The entry of `id`, or nullptr.
const PanelControl* findPanelControl(int id);

// A font's dialog base units: its average character width and its height.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};
// Dialog units to pixels, each value rounded on its own: x * units.x / 4,
// y * units.y / 8.
DialogRect dialogRectToPixels(const DialogRect& rect, DialogBaseUnits units);
// The average character width from the advance of the 52 letters "A".."Z",
// "a".."z" taken together, rounded the usual way: (total / 26 + 1) / 2.
int averageCharWidth(int advanceOf52Letters);

}  // namespace kestrel

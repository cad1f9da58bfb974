/*
 * Holds the panel's form as one constant table of controls and answers lookups into it: the whole
 * table as a span, a single entry by id, and the conversion of dialog-unit rectangles to pixels
 * from a font's base units. findPanelControl returns pointers into the same static table that
 * panelControls exposes, so entries stay valid for the program's life. Label rows all share the id
 * kNone, which is why lookup by that id is refused rather than answered with the first label.
 */
#include "viewer/panel/panel_layout.h"

#include <algorithm>
#include <array>

namespace kestrel {
namespace {

using namespace panel_id;
using K = ControlKind;

// Rows run top to bottom by y, and the header calls this order the tab order, so a new control
// belongs at its visual place. Rectangles are x, y, width, height in dialog units inside the 108 x
// 463 form, and neighbours in a row abut: URL1 spans x 0 to 54 and URL2 starts at 54.
constexpr std::array kControls = {
    PanelControl{kUrl1, K::PictureButton, "URL1", "URL1", {0, 0, 54, 30}},
    PanelControl{kUrl2, K::PictureButton, "URL2", "URL2", {54, 0, 54, 30}},
    PanelControl{kTopWindow, K::CheckBox, "To top window", "To top window", {4, 36, 66, 10}},
    PanelControl{kProjectCaption, K::SectionCaption, "Project", "Project", {0, 47, 108, 12}},
    PanelControl{kProjectLoad, K::Button, "Load", "Load", {1, 60, 30, 14}},
    PanelControl{kProjectSave, K::Button, "Save", "Save", {31, 60, 30, 14}},
    PanelControl{kProjectSpare, K::HiddenButton, "??????", "??????", {68, 60, 34, 14}},
    PanelControl{
        kSculptCaption, K::SectionCaption, "Sculpted Image", "Sculpted Image", {0, 75, 108, 12}},
    PanelControl{kSculptLoad, K::Button, "Load", "Load", {1, 87, 21, 15}},
    PanelControl{kSculptErase, K::Button, "Erase", "Erase", {22, 87, 24, 15}},
    PanelControl{kSculptUpdate, K::Button, "Update", "Update", {46, 87, 29, 15}},
    PanelControl{kSculptSpare, K::HiddenButton, "?????", "?????", {75, 87, 27, 15}},
    PanelControl{kImageList, K::ImageList, "", "Sculpted Image", {0, 103, 108, 82}},
    PanelControl{kTextureCaption, K::SectionCaption, "Texture", "Texture", {0, 186, 108, 12}},
    PanelControl{kTextureLoad, K::Button, "Load", "Load", {1, 199, 29, 15}},
    PanelControl{kCapture, K::Button, "Capture", "Capture", {33, 199, 35, 15}},
    PanelControl{kCaptureSave, K::Button, "-> Save", "-> Save", {69, 199, 36, 15}},
    PanelControl{kTexturePreview, K::TexturePreview, "", "Texture preview", {11, 215, 84, 88}},
    PanelControl{kValuesCaption,
                 K::SectionCaption,
                 "Move/Rotate/Scale",
                 "Move/Rotate/Scale",
                 {0, 305, 108, 12}},
    PanelControl{kNone, K::Label, "Move (X,Y,Z)", "Move (X,Y,Z)", {3, 319, 68, 10}},
    PanelControl{kMoveX, K::NumberField, "", "Move X", {3, 330, 30, 14}},
    PanelControl{kMoveY, K::NumberField, "", "Move Y", {39, 330, 30, 14}},
    PanelControl{kMoveZ, K::NumberField, "", "Move Z", {75, 330, 30, 14}},
    PanelControl{kNone, K::Label, "Rotate (X,Y,Z)", "Rotate (X,Y,Z)", {2, 345, 68, 10}},
    PanelControl{kRotateX, K::NumberField, "", "Rotate X", {3, 355, 30, 14}},
    PanelControl{kRotateY, K::NumberField, "", "Rotate Y", {39, 355, 30, 14}},
    PanelControl{kRotateZ, K::NumberField, "", "Rotate Z", {75, 355, 30, 14}},
    PanelControl{kNone, K::Label, "Scale (X,Y,Z)", "Scale (X,Y,Z)", {2, 371, 68, 10}},
    PanelControl{kScaleX, K::NumberField, "", "Scale X", {3, 381, 30, 14}},
    PanelControl{kScaleY, K::NumberField, "", "Scale Y", {39, 381, 30, 14}},
    PanelControl{kScaleZ, K::NumberField, "", "Scale Z", {75, 381, 30, 14}},
    PanelControl{kPeerScale, K::ReadOnlyEdit, "", "DRAP Scale", {1, 396, 105, 12}},
    PanelControl{kDisplayCaption, K::SectionCaption, "Display", "Display", {0, 409, 108, 12}},
    PanelControl{kNone, K::Label, "Level", "Level", {4, 423, 43, 12}},
    PanelControl{kLevel, K::LevelCombo, "", "Level", {48, 422, 55, 108}},
    PanelControl{kX90, K::Button, "X90", "X90", {6, 438, 24, 12}},
    PanelControl{kY90, K::Button, "Y90", "Y90", {30, 438, 24, 12}},
    PanelControl{kZ90, K::Button, "Z90", "Z90", {54, 438, 24, 12}},
    PanelControl{kFront, K::Button, "Front", "Front", {78, 438, 24, 12}},
    PanelControl{kUp, K::Button, "Up", "Up", {6, 450, 24, 12}},
    PanelControl{kDown, K::Button, "Down", "Down", {30, 450, 24, 12}},
    PanelControl{kLeft, K::Button, "Left", "Left", {54, 450, 24, 12}},
    PanelControl{kRight, K::Button, "Right", "Right", {78, 450, 24, 12}},
};

// The multiplication is done in 64 bits, so value * base cannot overflow int. Example: value 7,
// base 6, divisor 4 gives product 42, half 2, (42 + 2) / 4 = 11 for 10.5. Value -7 gives (-42 - 2)
// / 4 = -11, because integer division truncates toward zero.
int scaled(int value, int base, int divisor) {
    // Rounded to the nearest pixel, halves away from zero.
    const long long product = static_cast<long long>(value) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

std::span<const PanelControl> panelControls() {
    return kControls;
}

const PanelControl* findPanelControl(int id) {
    // kNone is shared by every Label row, so it names no single control and yields nullptr instead
    // of an arbitrary label.
    if (id == kNone) {
        return nullptr;
    }
    // This is a linear search over the small table. Every id other than kNone appears once in it,
    // so the first match is the only one.
    const auto it = std::find_if(kControls.begin(), kControls.end(),
                                 [id](const PanelControl& control) { return control.id == id; });
    return it == kControls.end() ? nullptr : &*it;
}

// x and width scale by units.x / 4, while y and height scale by units.y / 8. Each value is rounded
// on its own, so the pixel right edge can differ by one from a rounded edge. With units {7, 14},
// {54, 0, 54, 30} becomes {95, 0, 95, 53}, and 95 + 95 is 190 rather than 189.
DialogRect dialogRectToPixels(const DialogRect& rect, DialogBaseUnits units) {
    return {scaled(rect.x, units.x, 4), scaled(rect.y, units.y, 8), scaled(rect.width, units.x, 4),
            scaled(rect.height, units.y, 8)};
}

// This is total / 52 with halves rounded up through two integer steps. Total 364 gives 14, then
// (14 + 1) / 2 = 7. Total 390 gives 15, then 8, because the exact 7.5 rounds up.
int averageCharWidth(int advanceOf52Letters) {
    return (advanceOf52Letters / 26 + 1) / 2;
}

}  // namespace kestrel

#pragma once
// A section title bar: light blue, its text in black on one line, centred,
// in a font that grows with the bar's height (0.7 points per pixel).

#include <QString>
#include <QWidget>

namespace kestrel {

inline constexpr QRgb kSectionBarColour = 0xFFA0C8FF;  // red A0, green C8, blue FF

class StaticFrame : public QWidget {
    Q_OBJECT
public:
    explicit StaticFrame(QString text, QWidget* parent = nullptr);
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace kestrel

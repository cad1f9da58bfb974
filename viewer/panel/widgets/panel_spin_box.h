#pragma once
// A number field with its spin: integers with thousands separators, no
// wrapping, arrow keys step it. Typed text outside the range is accepted
// while typing and clamped to the nearer end of the range when the edit
// ends (Enter or leaving the field), which then counts as a change.

#include <QSpinBox>

namespace kestrel {

class PanelSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit PanelSpinBox(QWidget* parent = nullptr);

    // Shows an empty field (before the first selection); the value stays.
    void showNothing();
    // Sets the position and shows it, also in a field that showed nothing
    // so far (an unchanged value would otherwise leave it empty).
    void showValue(int position);

protected:
    void showEvent(QShowEvent* event) override;
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    int valueFromText(const QString& text) const override;

private:
    // The typed number without separators; false when it is not one.
    bool parse(const QString& text, long long& number) const;

    // Set by showNothing until a value is shown; showing the widget would
    // otherwise write the value into the field.
    bool blank_ = false;
};

}  // namespace kestrel

/*
 * A spin box that parses and validates its own text. parse strips the fixed locale's group
 * separators and reads at most twelve characters; validate rates the typing, and fixup and
 * valueFromText clamp into the range. The blank_ flag keeps the field empty until a value is
 * shown, and the line edit's textChanged clears it once any text appears.
 */
#include "viewer/panel/widgets/panel_spin_box.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace kestrel {

PanelSpinBox::PanelSpinBox(QWidget* parent) : QSpinBox(parent) {
    // A fixed locale, so that the separator is "," whatever the desktop's.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setGroupSeparatorShown(true);
    setWrapping(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty()) {
            blank_ = false;
        }
    });
}

void PanelSpinBox::showNothing() {
    blank_ = true;
    lineEdit()->clear();
}

void PanelSpinBox::showValue(int position) {
    blank_ = false;
    setValue(position);
    lineEdit()->setText(textFromValue(value()));
}

void PanelSpinBox::showEvent(QShowEvent* event) {
    // The flag is read before the base class runs, since its text update would clear it through
    // the textChanged handler.
    const bool blank = blank_;
    QSpinBox::showEvent(event);
    if (blank) {
        showNothing();
    }
}

bool PanelSpinBox::parse(const QString& text, long long& number) const {
    QString digits = text.trimmed();
    digits.remove(locale().groupSeparator());
    // Twelve characters, a minus included, keep the number well inside long long; for example
    // "-99,999,999,999" parses to -99999999999.
    if (digits.isEmpty() || digits.size() > 12) {
        return false;
    }
    bool ok = false;
    number = digits.toLongLong(&ok);
    return ok;
}

QValidator::State PanelSpinBox::validate(QString& text, int& /*pos*/) const {
    const QString trimmed = text.trimmed();
    // A lone minus counts as unfinished only when negatives are allowed. Numbers outside the range
    // stay Intermediate, so fixup can clamp them when the edit ends.
    if (trimmed.isEmpty() || (trimmed == QStringLiteral("-") && minimum() < 0)) {
        return QValidator::Intermediate;
    }
    long long number = 0;
    if (!parse(text, number) || (number < 0 && minimum() >= 0)) {
        return QValidator::Invalid;
    }
    return number >= minimum() && number <= maximum() ? QValidator::Acceptable
                                                      : QValidator::Intermediate;
}

void PanelSpinBox::fixup(QString& text) const {
    long long number = 0;
    if (parse(text, number)) {
        text = textFromValue(static_cast<int>(std::clamp<long long>(number, minimum(), maximum())));
    }
}

int PanelSpinBox::valueFromText(const QString& text) const {
    long long number = 0;
    if (!parse(text, number)) {
        return value();
    }
    return static_cast<int>(std::clamp<long long>(number, minimum(), maximum()));
}

}  // namespace kestrel

// The Dialogs interface as Qt message boxes: the caption, the fixed text,
// the file and reason as extra text, the buttons offered and the answer.
// The boxes run their real modal loop; a timer finds each one and presses
// a button on it.

#include "platform/dialogs/qt_message_dialogs.h"
#include "tests/support/offscreen_qt_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace kestrel {
namespace {

using namespace std::chrono_literals;

struct SeenBox {
    QString title;
    QString accessibleName;
    QString text;
    QString detail;
    QMessageBox::StandardButtons buttons;
};

class QtMessageDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureOffscreenQtApplication(); }

    // Runs `show`; presses `button` on the message box it opens and returns
    // what the box showed. A box that is not found within the deadline
    // fails the test, and one left open is closed so the test ends.
    std::optional<SeenBox> answer(QMessageBox::StandardButton button,
                                  const std::function<void()>& show) {
        std::optional<SeenBox> seen;
        QTimer poll;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box == nullptr || !box->isVisible()) {
                    continue;
                }
                if (!seen) {
                    seen = SeenBox{box->windowTitle(), box->accessibleName(), box->text(),
                                   box->informativeText(), box->standardButtons()};
                    if (QAbstractButton* b = box->button(button)) {
                        b->click();
                        return;
                    }
                }
                if (std::chrono::steady_clock::now() > deadline) {
                    box->done(QMessageBox::Cancel);
                }
            }
        });
        poll.start(10);
        show();
        return seen;
    }

    QtMessageDialogs dialogs_{QStringLiteral("snapmate")};
};

TEST_F(QtMessageDialogsTest, MessageShowsTextAndDetailWithOk) {
    for (const char* detail : {"Access to /opt/kestrel/texture.ini was denied.", ""}) {
        SCOPED_TRACE(detail);
        std::optional<SeenBox> seen = answer(QMessageBox::Ok, [&] {
            dialogs_.showMessage("The capture could not be saved.", detail);
        });
        ASSERT_TRUE(seen) << "no message box";
        EXPECT_EQ(seen->title, QStringLiteral("snapmate"));
        EXPECT_EQ(seen->accessibleName, QStringLiteral("snapmate"));
        EXPECT_EQ(seen->text, QStringLiteral("The capture could not be saved."));
        EXPECT_EQ(seen->detail, QString::fromUtf8(detail));
        EXPECT_EQ(seen->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

TEST_F(QtMessageDialogsTest, QuestionAnswersYesOnlyForYes) {
    const char* question = "Capture Image Size is not 512 x 512\nMay I resize the image?";
    for (auto [button, expected] :
         {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
        SCOPED_TRACE(expected ? "Yes" : "No");
        bool answered = !expected;
        std::optional<SeenBox> seen =
            answer(button, [&] { answered = dialogs_.askYesNo(question); });
        ASSERT_TRUE(seen) << "no question box";
        EXPECT_EQ(answered, expected);
        EXPECT_EQ(seen->text, QString::fromUtf8(question));
        EXPECT_EQ(seen->buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

}  // namespace
}  // namespace kestrel

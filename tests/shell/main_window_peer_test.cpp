// The viewer's main window with its peer link open, in this process, and
// drapsim in its own: a real section, real sockets, the panel's widgets read
// directly. The window's event loop runs while drapsim waits for answers.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <chrono>
#include <csignal>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ipc/posix_shared_section.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/temp_dir.h"
#include "viewer/panel/panel_layout.h"
#include "viewer/panel/widgets/ctmc012_view.h"
#include "viewer/shell/document.h"
#include "viewer/shell/main_window.h"
#include "viewer/view/gl_view.h"

namespace kestrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kDrapsim = std::string(KESTREL_BIN_DIR) + "/drapsim";

class MainWindowPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "main_window_peer_tests";
        static char* argv[] = {name, nullptr};
        // Saving a project updates the recent files: in a settings folder of the test's own.
        static test::TempDir settings;
        qputenv("XDG_CONFIG_HOME", settings.path().string().c_str());
        static QApplication app(argc, argv);
    }

    void SetUp() override {
        window = std::make_unique<MainWindow>(document);
        const std::vector<std::string> problems = window->openPeerLink(names);
        ASSERT_TRUE(problems.empty()) << problems.front();
        window->panel().initialUpdate();
        window->show();
    }
    void TearDown() override {
        window.reset();
        shm_unlink(names.sectionName.c_str());
    }

    // Runs drapsim to its end while the window's event loop answers it; its output.
    std::string drapsim(const std::vector<std::string>& args) {
        std::vector<std::string> argv{kDrapsim, "--dir", names.messageDirectory, "--section",
                                      names.sectionName};
        argv.insert(argv.end(), args.begin(), args.end());
        auto child = test::ChildProcess::start(argv, {.readStdout = true});
        EXPECT_NE(child, nullptr);
        std::string output;
        const auto deadline = Clock::now() + 30s;
        while (child->running() && Clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_FALSE(child->running()) << "drapsim did not end";
        while (const auto line = child->readLine(100ms)) {
            output += *line + "\n";
        }
        return output;
    }

    template <typename Condition>
    bool processEventsUntil(Condition condition) {
        const auto deadline = Clock::now() + 20s;
        while (!condition() && Clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return condition();
    }

    QTreeWidget& list() { return *qobject_cast<QTreeWidget*>(control(panel_id::kImageList)); }
    QString peerScaleText() {
        return qobject_cast<QLineEdit*>(control(panel_id::kPeerScale))->text();
    }
    QCheckBox& topWindow() { return *qobject_cast<QCheckBox*>(control(panel_id::kTopWindow)); }
    QWidget* control(int id) { return window->panel().control(id); }

    test::TempDir dir;
    PeerChannelNames names{"/kestrel-shell-test-" + std::to_string(getpid()) + "-" +
                               std::to_string(std::random_device{}()),
                           dir.file("msg")};
    test::RecordingDialogs reported;
    ScopedDialogs collect{reported};
    Document document;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowPeerTest, ANewItemAddsARowAndAKnownOneReplacesItsRecord) {
    const std::string first =
        drapsim({"send", "--path", "C:\\Drap\\Item01.drp", "--scale", "1.5,1,1", "--tag", "7"});
    // Selected and published inside drapsim's own send, then acknowledged.
    EXPECT_EQ(first, "select c:\\drap\\item01.drp\nsent: The receiver answered. ack=1\n");
    ASSERT_EQ(list().topLevelItemCount(), 1);
    EXPECT_EQ(list().topLevelItem(0)->text(3), "64 x 64");
    EXPECT_EQ(peerScaleText(), "DRAP Scale(150,100,100)");
    Mesh* mesh = document.panel().imageList().selectedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->peerScale.x, 1.5f);
    EXPECT_EQ(document.panel().peerRecords().syncList().size(), 1u);

    // The same item in other letter case: its record is replaced, no row is
    // added and nothing is selected anew; the selected mesh takes its scale.
    const std::string second =
        drapsim({"send", "--path", "c:\\drap\\ITEM01.DRP", "--scale", "2,1,0.5"});
    EXPECT_EQ(second, "sent: The receiver answered. ack=1\n");
    EXPECT_EQ(list().topLevelItemCount(), 1);
    EXPECT_EQ(document.panel().peerRecords().syncList().size(), 1u);
    EXPECT_EQ(peerScaleText(), "DRAP Scale(200,100,50)");
    EXPECT_EQ(document.panel().imageList().selectedMesh()->peerScale.z, 0.5f);
    EXPECT_TRUE(reported.messages.empty());
}

TEST_F(MainWindowPeerTest, AProjectLoadConnectsToTheRunningPeerButPublishesNothing) {
    drapsim({"send", "--path", "C:\\Drap\\Item01.drp", "--scale", "1.5,1,1"});
    const QString project = QString::fromStdString(dir.file("peer.krv"));
    window->panel().saveProjectFile(project);
    ASSERT_TRUE(reported.messages.empty());

    auto peer = test::ChildProcess::start(
        {kDrapsim, "--dir", names.messageDirectory, "--section", names.sectionName, "serve"},
        {.readStdout = true});
    ASSERT_NE(peer, nullptr);
    const auto ready = peer->readLine();
    ASSERT_TRUE(ready.has_value());
    window->panel().loadProjectFile(project);
    // The handshake found the peer; the reloaded peer mesh, selected by
    // the load, was not sent to it.
    EXPECT_EQ(*ready, "ready " + QString::number(document.peerLink()->peerWindow(), 16)
                                     .rightJustified(8, '0')
                                     .toStdString());
    EXPECT_EQ(list().topLevelItemCount(), 1);
    EXPECT_EQ(peerScaleText(), "DRAP Scale(150,100,100)");
    peer->signal(SIGTERM);
    ASSERT_TRUE(peer->waitExit().has_value());
    EXPECT_EQ(peer->readLine(100ms), std::nullopt);
    EXPECT_TRUE(reported.messages.empty());
}

TEST_F(MainWindowPeerTest, TopmostRequestsTickAndClearTheBoxAndADoubleClickClearsIt) {
    EXPECT_EQ(drapsim({"topmost", "1"}), "topmost: The receiver answered.\n");
    EXPECT_TRUE(topWindow().isChecked());
    EXPECT_TRUE(window->isTopMost());
    EXPECT_EQ(drapsim({"topmost", "0"}), "topmost: The receiver answered.\n");
    EXPECT_FALSE(topWindow().isChecked());
    EXPECT_FALSE(window->isTopMost());

    // The double click hands over to the peer, which is not running: only
    // the viewer's own stacking changes.
    window->setTopMost(true);
    emit window->view().doubleClicked();
    EXPECT_FALSE(topWindow().isChecked());
    EXPECT_FALSE(window->isTopMost());
}

TEST_F(MainWindowPeerTest, TheHeartbeatPublishesThePanelForAPeerStartedLater) {
    std::string error;
    auto section = PosixSharedSection::open(names.sectionName, error);
    ASSERT_NE(section, nullptr) << error;
    const auto handleSlot = [&] {
        const auto b = section->bytes();
        return static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
    };
    const WindowHandle panel = document.messageTransport()->find("Ctmc012View");
    ASSERT_NE(panel, kNoHandle);
    EXPECT_EQ(handleSlot(), panel);
    // Someone else writes the slot; the next beat puts the panel back.
    std::fill_n(section->bytes().data(), 4, uint8_t{0});
    EXPECT_TRUE(processEventsUntil([&] { return handleSlot() == panel; }));
}

}  // namespace
}  // namespace kestrel

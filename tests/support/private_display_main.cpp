// main() of the test programs that need a display: before the first test a
// private Xvfb with the screen the program was built for (KESTREL_TEST_SCREEN)
// starts and DISPLAY points at it, whatever display the caller has or lacks;
// it stops after the last test. Listing the tests starts no server.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/private_x_server.h"

namespace {

class PrivateDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        server_ = kestrel::test::PrivateXServer::start(KESTREL_TEST_SCREEN, &error);
        ASSERT_NE(server_, nullptr) << error;
        // Qt must use that X server, not a Wayland compositor of the caller.
        unsetenv("WAYLAND_DISPLAY");
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    void TearDown() override { server_.reset(); }

private:
    std::unique_ptr<kestrel::test::PrivateXServer> server_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PrivateDisplay);
    return RUN_ALL_TESTS();
}

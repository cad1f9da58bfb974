// The in-process transport the viewer's tests use must behave like the real
// one where those tests rely on it: nested sends, lookup, silence, removal.

#include <gtest/gtest.h>

#include "tests/support/fake_message_transport.h"
#include "tests/support/fake_process_runner.h"

namespace kestrel {
namespace {

TEST(FakeMessageTransport, NestedSendsRecordedInOrderAndSilentReceivers) {
    test::FakeMessageTransport transport;
    std::string error;
    std::unique_ptr<MessageEndpoint> viewer;
    auto peer = transport.listen(
        "CDrapMainFrame",
        [&](const Message& m) {
            // While it is still handling the outer message, the peer sends message 22 back to the
            // sender and adds 1 to that answer.
            return transport.send(m.sender, Message{22, 0, 0, 0}).result + 1;
        },
        error);
    viewer = transport.listen(
        "CKRVMainFrame", [](const Message& m) { return m.message * 2; }, error);
    ASSERT_NE(peer, nullptr);
    ASSERT_NE(viewer, nullptr);
    EXPECT_NE(peer->handle(), viewer->handle());
    EXPECT_EQ(transport.find("CDrapMainFrame"), peer->handle());

    // Trace: 13 goes to the peer, the peer sends 22 to the viewer, the viewer answers 44, and the
    // peer answers 45. The outer send is recorded first, then the nested one.
    const SendResult r = transport.send(peer->handle(), Message{13, viewer->handle(), 0, 0});
    EXPECT_TRUE(r.answered());
    EXPECT_EQ(r.result, 45);
    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(transport.sent[0].message.message, 13u);
    EXPECT_EQ(transport.sentTo(viewer->handle()).at(0).message, 22u);

    // A handle in `silent` still receives, but every send to it reports NoAnswer.
    transport.silent.insert(viewer->handle());
    EXPECT_EQ(transport.send(viewer->handle(), Message{1, 0, 0, 0}).status,
              SendResult::Status::NoAnswer);

    const WindowHandle gone = peer->handle();
    // Destroying the endpoint removes it from lookup. Its old handle then reports NoReceiver.
    peer.reset();
    EXPECT_EQ(transport.find("CDrapMainFrame"), kNoHandle);
    EXPECT_EQ(transport.send(gone, Message{}).status, SendResult::Status::NoReceiver);
}

TEST(FakeProcessRunner, RunsTheScriptedActionAndReturnsTheScriptedOutcome) {
    test::FakeProcessRunner runner;
    int ran = 0;
    // The action adds 1 for the expected program and 100 for any other, so ran == 1 proves exactly
    // one call with that program.
    runner.action = [&](const test::FakeProcessRunner::Call& call) {
        ran += call.program == "/opt/kestrel/snapmate" ? 1 : 100;
    };
    // runAndWait returns this scripted outcome as it is, and also records the call's arguments.
    runner.outcome = {ProcessOutcome::Kind::NotFound, 2, "missing"};
    const ProcessOutcome outcome = runner.runAndWait("/opt/kestrel/snapmate", {"-x"});
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(outcome.kind, ProcessOutcome::Kind::NotFound);
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].args, std::vector<std::string>{"-x"});
}

}  // namespace
}  // namespace kestrel

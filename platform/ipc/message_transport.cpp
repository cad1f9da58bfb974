/*
 * Turns a send status into a sentence for the user or the log.
 */
#include "platform/ipc/message_transport.h"

namespace kestrel {

std::string describe(SendResult::Status status) {
    switch (status) {
        case SendResult::Status::Answered:
            return "The receiver answered.";
        case SendResult::Status::NoReceiver:
            return "No window with that handle receives messages.";
        case SendResult::Status::NoAnswer:
            return "The receiver did not answer.";
        case SendResult::Status::Broken:
            return "The receiver closed the connection without an answer.";
    }
    // Reached only for a value outside the four enumerators, and gives an empty string.
    return {};
}

}  // namespace kestrel

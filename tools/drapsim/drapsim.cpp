// drapsim: a stand-in for the peer sculpt editor (DRAP), for tests and
// demonstrations. It speaks the peer link from the peer's side: a main
// window of class "CDrapMainFrame" that answers the handshake and takes the
// viewer's selections, and the delivery of items and keep-on-top requests.
//
//   drapsim [--dir D] [--section S] serve [--silent | --hang] [--for SECONDS]
//   drapsim [--dir D] [--section S] send --path P [--scale X,Y,Z] [--tag N]
//                                         [--picture FILE.png]
//   drapsim [--dir D] topmost 0|1
//
// --dir is the message directory and --section the shared section's name
// (both default to the viewer's own). "serve" prints "ready <handle>" once it
// listens and "select <path>" for each selection it takes; --silent answers
// every message but never publishes its handle nor clears a selection,
// --hang takes messages and never answers them. "send" delivers one item
// (a generated sphere when no picture is given), taking selections while it
// waits, and prints "sent: <outcome> ack=<ack slot>". Exit status 0 when the
// message was answered.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/message_directory.h"
#include "platform/ipc/posix_shared_section.h"
#include "platform/ipc/unix_message_transport.h"
#include "shared/utf16.h"
#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/peer/peer_protocol.h"
#include "viewer/peer/sync_data_wire.h"

namespace {

using namespace kestrel;
using namespace std::chrono_literals;
namespace slots = shared_section;

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

struct Options {
    std::string directory = defaultMessageDirectory();
    std::string section = sharedSectionName(geteuid());
    std::string command;
    bool silent = false;
    bool hang = false;
    double seconds = 600;
    std::string path;
    float scale[3] = {1, 1, 1};
    int32_t tag = 0;
    std::string picture;
    int topmost = 1;
};

int usage(const char* why) {
    std::fprintf(stderr,
                 "drapsim: %s\n"
                 "usage: drapsim [--dir D] [--section S] serve [--silent|--hang] [--for SECONDS]\n"
                 "       drapsim [--dir D] [--section S] send --path P [--scale X,Y,Z] [--tag N] "
                 "[--picture FILE.png]\n"
                 "       drapsim [--dir D] topmost 0|1\n",
                 why);
    return 2;
}

bool parseScale(const std::string& text, float (&scale)[3]) {
    return std::sscanf(text.c_str(), "%f,%f,%f", &scale[0], &scale[1], &scale[2]) == 3;
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--dir" && hasValue) {
            o.directory = argv[++i];
        } else if (arg == "--section" && hasValue) {
            o.section = argv[++i];
        } else if (arg == "--silent") {
            o.silent = true;
        } else if (arg == "--hang") {
            o.hang = true;
        } else if (arg == "--for" && hasValue) {
            o.seconds = std::atof(argv[++i]);
        } else if (arg == "--path" && hasValue) {
            o.path = argv[++i];
        } else if (arg == "--scale" && hasValue) {
            if (!parseScale(argv[++i], o.scale)) {
                return std::nullopt;
            }
        } else if (arg == "--tag" && hasValue) {
            o.tag = std::atoi(argv[++i]);
        } else if (arg == "--picture" && hasValue) {
            o.picture = argv[++i];
        } else if (o.command.empty() && (arg == "serve" || arg == "send" || arg == "topmost")) {
            o.command = arg;
            if (arg == "topmost" && hasValue) {
                o.topmost = std::atoi(argv[++i]);
            }
        } else {
            return std::nullopt;
        }
    }
    return o;
}

// The viewer's section, opened when first needed: the viewer may start later.
class Section {
public:
    explicit Section(std::string name) : name_(std::move(name)) {}

    uint8_t* bytes() {
        if (!section_) {
            std::string error;
            section_ = PosixSharedSection::open(name_, error);
            if (!section_) {
                std::fprintf(stderr, "drapsim: %s\n", error.c_str());
                return nullptr;
            }
        }
        return section_->bytes().data();
    }
    uint32_t word(size_t offset) {
        const uint8_t* b = bytes();
        return b == nullptr ? 0
                            : static_cast<uint32_t>(b[offset]) | b[offset + 1] << 8 |
                                  b[offset + 2] << 16 | static_cast<uint32_t>(b[offset + 3]) << 24;
    }
    void setWord(size_t offset, uint32_t value) {
        if (uint8_t* b = bytes()) {
            for (int i = 0; i < 4; ++i) {
                b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
            }
        }
    }

private:
    std::string name_;
    std::unique_ptr<PosixSharedSection> section_;
};

// Takes the selection the viewer published: prints it, then clears the slot.
void takeSelection(Section& section) {
    uint8_t* b = section.bytes();
    if (b == nullptr) {
        return;
    }
    char16_t units[slots::kSelectSlotSize / 2];
    for (size_t i = 0; i < std::size(units); ++i) {
        units[i] = static_cast<char16_t>(b[slots::kSelectSlot + 2 * i] |
                                         b[slots::kSelectSlot + 2 * i + 1] << 8);
    }
    std::printf("select %s\n", utf16ToUtf8(terminatedView(units)).c_str());
    section.setWord(slots::kSelectSlot, 0);
}

void sleepUnlessStopped(std::chrono::duration<double> duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!stopRequested && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
    }
}

// The main window's handler, as the options make it behave.
MessageHandler frameHandler(const Options& o, Section& section, WindowHandle& own) {
    return [&o, &section, &own](const Message& m) -> int64_t {
        if (o.hang) {
            sleepUnlessStopped(std::chrono::duration<double>(o.seconds));
            return 0;
        }
        if (o.silent) {
            return 0;
        }
        if (m.message == peer::kWmPeerConnect) {
            section.setWord(slots::kHandleSlot, own);
        } else if (m.message == peer::kWmPeerSelect) {
            takeSelection(section);
        }
        return 0;
    };
}

// A sphere: the usual sculpt map of a unit ball, in device order (0x00RRGGBB).
void generatePicture(SyncData& record) {
    const double pi = std::acos(-1.0);
    for (int y = 0; y < 64; ++y) {
        const double phi = pi * y / 63.0;
        for (int x = 0; x < 64; ++x) {
            const double theta = 2 * pi * x / 63.0;
            const auto channel = [](double v) {
                return static_cast<uint32_t>(std::lround(127.5 + 127.5 * v));
            };
            const uint32_t r = channel(std::sin(phi) * std::cos(theta));
            const uint32_t g = channel(std::sin(phi) * std::sin(theta));
            const uint32_t b = channel(-std::cos(phi));
            record.pixels[y * 64 + x] = r << 16 | g << 8 | b;
        }
    }
}

bool loadPicture(const std::string& file, SyncData& record) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "drapsim: cannot read %s\n", file.c_str());
        return false;
    }
    DecodedImage image;
    const CodecStatus status = decodeImage(bytes, "png", DecodeLimits{}, image);
    if (!status.ok() || image.width != 64 || image.height != 64) {
        std::fprintf(stderr, "drapsim: %s is not a 64 x 64 picture%s%s\n", file.c_str(),
                     status.ok() ? "" : ": ", status.reason.c_str());
        return false;
    }
    for (int i = 0; i < kSyncPixelCount; ++i) {
        const uint32_t w = image.pixels[static_cast<size_t>(i)];
        record.pixels[i] = (w & 0xFFu) << 16 | (w & 0xFF00u) | ((w >> 16) & 0xFFu);
    }
    return true;
}

// Listens as the peer's main window, `own` set to its handle; nullptr (and
// the reason on stderr) when it cannot.
std::unique_ptr<MessageEndpoint> listenAsPeerFrame(const Options& o,
                                                   UnixMessageTransport& transport,
                                                   Section& section, WindowHandle& own) {
    std::string error;
    auto endpoint = transport.listen(peer::kPeerFrameClass, frameHandler(o, section, own), error);
    if (!endpoint) {
        std::fprintf(stderr, "drapsim: %s\n", error.c_str());
        return nullptr;
    }
    own = endpoint->handle();
    return endpoint;
}

int serve(const Options& o, UnixMessageTransport& transport, Section& section) {
    WindowHandle own = kNoHandle;
    const auto endpoint = listenAsPeerFrame(o, transport, section, own);
    if (!endpoint) {
        return 1;
    }
    std::printf("ready %08x\n", own);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.seconds);
    while (!stopRequested && std::chrono::steady_clock::now() < end) {
        transport.waitAndDispatch(100ms);
    }
    return 0;
}

int send(const Options& o, UnixMessageTransport& transport, Section& section) {
    if (o.path.empty()) {
        return usage("send needs --path");
    }
    SyncData record{};
    record.setPath(o.path);
    record.tag = o.tag;
    std::copy(std::begin(o.scale), std::end(o.scale), record.peerScale);
    if (o.picture.empty()) {
        generatePicture(record);
    } else if (!loadPicture(o.picture, record)) {
        return 1;
    }
    WindowHandle own = kNoHandle;
    const auto endpoint = listenAsPeerFrame(o, transport, section, own);
    if (!endpoint) {
        return 1;
    }
    uint8_t* bytes = section.bytes();
    if (bytes == nullptr) {
        return 1;
    }
    const WindowHandle viewer = section.word(slots::kHandleSlot);
    if (viewer == kNoHandle) {
        std::fprintf(stderr, "drapsim: no viewer window in the handle slot\n");
        return 1;
    }
    const auto encoded = encodeSyncData(record);
    std::copy(encoded.begin(), encoded.end(), bytes + slots::kInboxSlot);
    section.setWord(slots::kAckSlot, 0);
    section.setWord(slots::kHandleSlot, own);
    const SendResult result = transport.send(viewer, Message{peer::kWmPeerData, own, 0, 0});
    std::printf("sent: %s ack=%u\n", describe(result.status).c_str(),
                section.word(slots::kAckSlot));
    return result.answered() ? 0 : 1;
}

int topmost(const Options& o, UnixMessageTransport& transport) {
    const WindowHandle frame = transport.find(peer::kViewerFrameClass);
    if (frame == kNoHandle) {
        std::fprintf(stderr, "drapsim: no viewer main window\n");
        return 1;
    }
    const SendResult result = transport.send(
        frame, Message{peer::kWmPeerTopmost, kNoHandle, static_cast<uint64_t>(o.topmost), 0});
    std::printf("topmost: %s\n", describe(result.status).c_str());
    return result.answered() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::optional<Options> options = parse(argc, argv);
    if (!options || options->command.empty()) {
        return usage("which command?");
    }
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    std::string error;
    auto transport = UnixMessageTransport::open(options->directory, error);
    if (!transport) {
        std::fprintf(stderr, "drapsim: %s\n", error.c_str());
        return 1;
    }
    Section section(options->section);
    if (options->command == "serve") {
        return serve(*options, *transport, section);
    }
    if (options->command == "send") {
        return send(*options, *transport, section);
    }
    return topmost(*options, *transport);
}

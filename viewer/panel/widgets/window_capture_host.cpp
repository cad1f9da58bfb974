/*
 * Turns the capture flow's bar-separated file-type list into a Qt filter. It also implements the
 * capture host on a top-level window: minimising with a flush of pending events, restoring with
 * focus, and asking for a save path through the installed dialogs.
 */
#include "viewer/panel/widgets/window_capture_host.h"

#include <QCoreApplication>
#include <QWidget>

#include <optional>
#include <vector>

#include "platform/dialogs/dialogs.h"

namespace kestrel {
namespace {

std::vector<std::string> splitAtBars(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Each bar ends one part, and the text after the last bar is kept too, so "a|b||" yields "a",
    // "b", "" and "".
    for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string qtPatterns(const std::string& patterns) {
    std::string out;
    size_t start = 0;
    // The loop runs one step past the last ';' so that the final pattern is taken. Empty pieces
    // are dropped, so "*.bmp;*.dib" becomes "*.bmp *.dib".
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) {
            end = patterns.size();
        }
        std::string pattern = patterns.substr(start, end - start);
        if (pattern == "*.*") {
            pattern = "*";
        }
        if (!pattern.empty()) {
            out += (out.empty() ? "" : " ") + pattern;
        }
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string qtFileFilter(const std::string& pairs) {
    const std::vector<std::string> parts = splitAtBars(pairs);
    std::string filter;
    // Parts are read two at a time; an odd last part without a pattern is ignored.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string& text = parts[i];
        if (text.empty()) {
            break;  // the "||" that ends the list
        }
        const std::string patterns = qtPatterns(parts[i + 1]);
        const size_t open = text.find('(');
        // Any parenthesised text in the name is replaced by the converted patterns.
        const std::string name = open == std::string::npos ? text : text.substr(0, open);
        filter += (filter.empty() ? "" : ";;") + name + "(" + patterns + ")";
    }
    return filter;
}

void WindowCaptureHost::minimiseMainWindow() {
    window_.showMinimized();
    // Sends the request to the display server; user input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WindowCaptureHost::restoreMainWindow() {
    window_.showNormal();
    window_.raise();
    window_.activateWindow();
}

std::string WindowCaptureHost::askSavePath(const std::string& proposedName,
                                           const std::string& filter) {
    const std::optional<std::string> path = dialogs().chooseFile(
        {FileDialogRequest::Mode::Save, qtFileFilter(filter), "", proposedName});
    return path.value_or(std::string());
}

}  // namespace kestrel

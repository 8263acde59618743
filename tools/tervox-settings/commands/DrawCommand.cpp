// draw: a picture of the set-up (displays, tracker devices, targets) as one SVG file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "commands/Command.h"
#include "drawing/Drawing.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/Session.h"

namespace tool {

namespace {

// Draws the settings of one session as SVG and sends the text to standard output or to a file. The
// whole picture is built in memory before a destination is opened, so settings that cannot be read
// leave an existing picture untouched. sameFile has to run before writeFile, which empties the
// file it opens.
struct DrawOptions {
    std::string output;  // empty or "-": standard output
};

// Compares the files and not the spelling of their paths, so a link to the settings file matches
// too. An output that does not exist yet counts as a different file.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return !b.empty() && std::filesystem::equivalent(a, b, error) && !error;
}

bool writeFile(const std::string& path, const std::string& text, std::string& reason) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Kept before fclose, which may change errno. A short write is reported from this copy; if
    // only the close failed, as when the last buffered bytes find the disk full, the reason is
    // what fclose left in errno.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) reason = std::strerror(written ? errno : writeError);
    return written && closed;
}

int runDraw(const GlobalOptions& global, const DrawOptions& options) {
    int code = EXIT_OK;
    std::unique_ptr<Session> session = openToRead(global.file, code);
    if (!session) return code;
    if (!session->hasFile()) printNote("no settings file at any location; drawing the defaults");
    // Without a file the scene gets an empty path and the default settings.
    const std::string svg = drawSvg(buildScene(session->settings(), session->hasFile() ? session->path() : ""));
    if (options.output.empty() || options.output == "-") {
        std::fwrite(svg.data(), 1, svg.size(), stdout);  // main() tells whether it was written
        return EXIT_OK;
    }
    // Writing there would replace the settings with the picture.
    if (session->hasFile() && sameFile(options.output, session->path())) {
        printError(options.output, "is the settings file being drawn; the drawing needs a file of its own");
        return EXIT_USAGE;
    }
    std::string reason;
    if (!writeFile(options.output, svg, reason)) {
        printError(options.output, reason);
        return EXIT_UNWRITABLE;
    }
    return EXIT_OK;
}

}  // namespace

Run defineDraw(Arguments& arguments, const GlobalOptions& global) {
    // Kept alive by the returned function, since parsing fills it later.
    auto options = std::make_shared<DrawOptions>();
    arguments.about(
        "Writes one self-contained SVG picture of the set-up: a top, a front and a side view of the room with each "
        "display as its rectangle (the primary display marked), each tracker device and target at its position "
        "with its axes, their names, a scale in metres and a legend. The file gives no units: lengths are drawn as "
        "metres and angles as degrees. The room's x axis points to the right, y up and z toward the person in "
        "front of the displays; a display's angle x tilts it about x, then its angle y turns it about y. Values "
        "that are not numbers, infinite or beyond 1000 are left out and listed on the picture. Writes nothing "
        "but the picture.");
    arguments.option("-o,--output", options->output, "Write the picture to this file (else to stdout)", "FILE");
    return [&global, options] { return runDraw(global, *options); };
}

}  // namespace tool

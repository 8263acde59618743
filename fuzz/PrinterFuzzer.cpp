// Arbitrary bytes read as the library reads a file, then printed twice: by the library's
// printer and by TinyXML's own SaveFile. The two texts must be the same bytes; and the
// printed text must read again, as the same document: printed once more, it gives the
// same bytes (save, load, save again). The first byte chooses whether white space is
// condensed as TinyXML does by default or kept (TiXmlBase::SetCondenseWhiteSpace, which
// a host may set); texts the library does not load are left out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "file/DocumentFile.h"
#include "file/DocumentPrinter.h"

namespace {

std::string tinyXmlBytes(const TiXmlDocument& document) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    if (!stream) std::abort();
    document.SaveFile(stream);
    if (std::fclose(stream) != 0) std::abort();
    std::string bytes(buffer, size);
    std::free(buffer);
    return bytes;
}

// Collects what the printer hands on.
class Collected : public tervox::internal::ByteSink {
public:
    bool write(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
    std::string text;
};

}  // namespace

// Sets TinyXML's white-space condensing for one input.
class Condense {
public:
    explicit Condense(bool condense) : old_(TiXmlBase::IsWhiteSpaceCondensed()) { TiXmlBase::SetCondenseWhiteSpace(condense); }
    ~Condense() { TiXmlBase::SetCondenseWhiteSpace(old_); }

private:
    bool old_;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace tervox::internal;
    if (size < 1) return 0;
    const Condense condense((data[0] & 1) == 0);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    TiXmlDocument document;
    if (!parseDocument(document, text, "fuzz")) return 0;
    const std::string ours = printDocument(document);
    const std::string theirs = tinyXmlBytes(document);
    // The same through the smallest buffer, where texts and attributes cross its end.
    Collected small;
    printDocument(document, small, 64);
    if (ours != theirs || small.text != theirs) {
        std::fprintf(stderr, "the printed bytes differ from TinyXML's:\nours:   %s\ntheirs: %s\n",
                     ours.c_str(), theirs.c_str());
        std::abort();
    }
    // Only while TinyXML condenses white space does it read back what it printed: kept,
    // the printer's line ends and indentation join the texts of mixed content.
    if (!TiXmlBase::IsWhiteSpaceCondensed()) return 0;
    std::string printed = ours;
    TiXmlDocument again;
    SettingsError error;
    if (!parseDocument(again, printed, "fuzz", &error)) {
        std::fprintf(stderr, "the printed text does not read again (%s):\n%s\n", error.getText(), ours.c_str());
        std::abort();
    }
    const std::string twice = printDocument(again);
    if (twice != ours) {
        std::fprintf(stderr, "printing the printed text again changes it:\n%s\n----\n%s\n", ours.c_str(), twice.c_str());
        std::abort();
    }
    return 0;
}

// Arbitrary bytes parsed by TinyXML, then printed twice: by the library's printer and by
// TinyXML's own SaveFile. The two texts must be the same bytes. The first byte chooses how
// the text is parsed (as its declaration says, or byte by byte); texts the library would
// refuse before parsing (too deep, too many attributes) are left out, since TinyXML's
// recursive parser and printer cannot take them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "file/DocumentFile.h"
#include "file/DocumentPrinter.h"
#include "file/DocumentScan.h"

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace tervox::internal;
    if (size < 1) return 0;
    const bool byteWise = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!isWithinLimits(text.c_str(), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT, byteWise))
        return 0;
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, byteWise ? TIXML_ENCODING_LEGACY : TIXML_DEFAULT_ENCODING);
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
    return 0;
}

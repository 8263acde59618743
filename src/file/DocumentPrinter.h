// The settings file's printer: the exact bytes TinyXML's TiXmlDocument::SaveFile(FILE*)
// writes for a document (byte-order mark, one node per line, four spaces per level,
// attributes in their stored order, the five entities and control characters escaped),
// produced without stdio: the text goes through one buffer straight to a sink, never
// whole into memory.
#ifndef TERVOX_FILE_DOCUMENTPRINTER_H
#define TERVOX_FILE_DOCUMENTPRINTER_H

#include <cstddef>
#include <string>

class TiXmlAttribute;
class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

namespace tervox {
namespace internal {

// Where printed bytes go, in consecutive pieces.
class ByteSink {
public:
    // Takes the next `size` bytes of the text. False stops the print.
    virtual bool write(const char* data, std::size_t size) = 0;

protected:
    ~ByteSink() = default;
};

// Told of the nodes as the printer comes to them, each before its bytes: an element, then
// each of its attributes, or any other node (a text, a comment, a declaration, an unknown
// node). A false answer stops the print there.
class PrintObserver {
public:
    // `depth`: the elements that hold it (0 for a child of the document).
    virtual bool element(const TiXmlElement& element, std::size_t depth) = 0;
    virtual bool attribute(const TiXmlElement& element, const TiXmlAttribute& attribute) = 0;
    virtual bool other(const TiXmlNode& node) = 0;

protected:
    ~PrintObserver() = default;
};

// The size of the printer's own buffer, unless its caller gives another.
constexpr std::size_t PRINT_BUFFER_SIZE = 64 * 1024;

// Prints `document` into `sink`. The printer holds the bytes in a buffer of its own and
// hands them on in pieces of `bufferSize` bytes (the last one smaller). False when the
// sink refused a piece or `observer` (when given) stopped the print (nothing more is
// written then).
bool printDocument(const TiXmlDocument& document, ByteSink& sink,
                   std::size_t bufferSize = PRINT_BUFFER_SIZE, PrintObserver* observer = nullptr);

// The printed document as one text (for checks and small documents).
std::string printDocument(const TiXmlDocument& document);

}  // namespace internal
}  // namespace tervox

#endif

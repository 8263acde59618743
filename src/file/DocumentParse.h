// A parser of settings files that builds the very document TinyXML's own parser builds
// (the same nodes, values, attributes, rows and columns), in a fraction of its time. It
// knows the forms settings files are written in: elements, attributes in quotes, texts,
// comments, CDATA sections and declarations. Anything else it leaves to TinyXML.
#ifndef TERVOX_FILE_DOCUMENTPARSE_H
#define TERVOX_FILE_DOCUMENTPARSE_H

#include <cstddef>

#include <tinyxml.h>

namespace tervox {
namespace internal {

// Parses the NUL-terminated `text`, `length` bytes long, into the empty `document`,
// exactly as `document.Parse(text, nullptr, encoding)` would (the document's byte-order
// mark flag included), and returns true. Returns false, leaving `document` holding part
// of the text, for any text it leaves to TinyXML: one TinyXML would refuse or read only
// in part, one with a node other than those above (a document type, say), one whose
// element names start beyond ASCII, or any text while TinyXML keeps white space
// (TiXmlBase::SetCondenseWhiteSpace(false)). The caller then clears the document and
// hands the text to `document.Parse`.
// Unless `encoding` is TIXML_ENCODING_LEGACY, every byte above 0x7F of `text` must be
// part of a well-formed UTF-8 sequence; `text` holds no NUL before its end.
// Never reads past the terminating NUL; nests no deeper on the stack for deeper elements.
bool parseQuickly(TiXmlDocument& document, const char* text, std::size_t length,
                  TiXmlEncoding encoding);

}  // namespace internal
}  // namespace tervox

#endif

// What the printer reads of TinyXML's documents without an accessor of TinyXML's own:
// whether a document was read with a UTF-8 byte-order mark (written back in front of the
// text), and a declaration's values as whole strings.
#ifndef TERVOX_UTIL_TINYXMLACCESS_H
#define TERVOX_UTIL_TINYXMLACCESS_H

#include <tinyxml.h>

namespace tervox {
namespace internal {

// Everything here has internal linkage, so that each source file that uses it gets its
// own explicit instantiations.
namespace {

// Naming a private member is allowed in an explicit instantiation; the friend function
// defined there hands the member pointer on.
template <typename Tag, typename Tag::Type Member>
struct MemberOf {
    friend typename Tag::Type memberPointer(Tag) { return Member; }
};

struct ByteOrderMark {
    using Type = bool TiXmlDocument::*;
    friend Type memberPointer(ByteOrderMark);
};
struct DeclarationVersion {
    using Type = TIXML_STRING TiXmlDeclaration::*;
    friend Type memberPointer(DeclarationVersion);
};
struct DeclarationEncoding {
    using Type = TIXML_STRING TiXmlDeclaration::*;
    friend Type memberPointer(DeclarationEncoding);
};
struct DeclarationStandalone {
    using Type = TIXML_STRING TiXmlDeclaration::*;
    friend Type memberPointer(DeclarationStandalone);
};

template struct MemberOf<ByteOrderMark, &TiXmlDocument::useMicrosoftBOM>;
template struct MemberOf<DeclarationVersion, &TiXmlDeclaration::version>;
template struct MemberOf<DeclarationEncoding, &TiXmlDeclaration::encoding>;
template struct MemberOf<DeclarationStandalone, &TiXmlDeclaration::standalone>;

}  // namespace
}  // namespace internal
}  // namespace tervox

#endif

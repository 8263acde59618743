#include "util/XmlText.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include <tinyxml.h>

namespace tervox {
namespace internal {

namespace {

// The length of a forbidden character at `p` (at most `left` bytes on), or 0: a control
// character other than tab, line feed and carriage return, or the UTF-8 form of U+FFFE or
// U+FFFF (EF BF BE, EF BF BF).
std::size_t forbiddenAt(const unsigned char* p, std::size_t left) {
    if (*p < 0x20) return (*p == '\t' || *p == '\n' || *p == '\r') ? 0 : 1;
    if (*p == 0xEF && left >= 3 && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)) return 3;
    return 0;
}

std::size_t boundedLength(const char* text, std::size_t size) {
    std::size_t length = 0;
    while (length < size && text[length]) ++length;
    return length;
}

}  // namespace

bool isXmlText(const char* text, std::size_t size) {
    if (!text) return true;
    const std::size_t length = boundedLength(text, size);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length; ++i)
        if (forbiddenAt(p + i, length - i)) return false;
    return true;
}

std::string forbiddenXmlCharacter(const std::string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t length = forbiddenAt(p + i, text.size() - i);
        if (length == 0) continue;
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", length == 1 ? p[i] : (p[i + 2] == 0xBE ? 0xFFFEu : 0xFFFFu));
        return name;
    }
    return std::string();
}

bool encodingMeansUtf8(const std::string& encoding) {
    const auto begins = [&encoding](const char* tag) {
        std::size_t i = 0;
        for (; tag[i]; ++i)
            if (i >= encoding.size() ||
                std::tolower(static_cast<unsigned char>(encoding[i])) != std::tolower(static_cast<unsigned char>(tag[i])))
                return false;
        return true;
    };
    return encoding.empty() || begins("UTF-8") || begins("UTF8");
}

bool isUtf8Document(const TiXmlDocument* document) {
    if (!document) return true;
    for (const TiXmlNode* node = document->FirstChild(); node; node = node->NextSibling())
        if (const TiXmlDeclaration* declaration = node->ToDeclaration())
            return encodingMeansUtf8(declaration->Encoding());
    return true;
}

std::string strayUtf8Byte(const std::string& text, std::size_t& position) {
    const std::size_t at = firstNonUtf8Byte(text);
    if (at == std::string::npos) return std::string();
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned char>(text[at]));
    position = at + 1;
    return name;
}

std::string xmlText(const char* text) {
    std::string kept;
    assignXmlText(kept, text);
    return kept;
}

void assignXmlText(std::string& field, const char* text) {
    if (!text) {
        field.clear();
        return;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // Texts of the file hold no forbidden character: taken whole, in one copy. Nearly all
    // of their bytes are neither control characters nor the lead byte 0xEF, and need no
    // closer look.
    std::size_t i = 0;
    while (p[i] >= 0x20 && p[i] != 0xEF) ++i;
    if (p[i] == '\0') {
        field.assign(text, i);
        return;
    }
    const std::size_t length = i + boundedLength(text + i, std::string::npos);
    while (i < length && !forbiddenAt(p + i, length - i)) ++i;
    if (i == length) {
        field.assign(text, length);
        return;
    }
    std::string kept(text, i);
    while (i < length) {
        if (const std::size_t skip = forbiddenAt(p + i, length - i)) {
            i += skip;
            continue;
        }
        kept += text[i++];
    }
    field = std::move(kept);
}

}  // namespace internal
}  // namespace tervox

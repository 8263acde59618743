// The readers that walk an element's attributes and children must give, for every
// question, the very node TinyXML's lookup by name gives, whatever the element holds:
// any order, repeated child names, comments and text between the children, names asked
// for that are missing, and questions in any order.
#include "util/ElementReader.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tervox {
namespace internal {
namespace {

const char* const NAMES[] = {"x", "y", "Position", "Rotation", "Pos", "Positions", ""};
const std::size_t NAME_COUNT = sizeof NAMES / sizeof NAMES[0];

// An element with some of NAMES as attributes (each once, in a random order) and a run of
// children: elements of those names (repeating), comments and texts.
TiXmlElement randomElement(std::mt19937& random) {
    TiXmlElement element("Owner");
    std::vector<std::size_t> order(NAME_COUNT - 1);  // an attribute needs a name
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i = 0, count = random() % order.size(); i < count; ++i)
        element.SetAttribute(NAMES[order[i]], std::to_string(i).c_str());
    for (std::size_t i = 0, count = random() % 9; i < count; ++i) {
        switch (random() % 6) {
            case 0: element.LinkEndChild(new TiXmlComment("c")); break;
            case 1: element.LinkEndChild(new TiXmlText("t")); break;
            default: element.LinkEndChild(new TiXmlElement(NAMES[random() % NAME_COUNT])); break;
        }
    }
    return element;
}

// Distinct names from NAMES, in a random order.
std::vector<const char*> randomQuestions(std::mt19937& random) {
    std::vector<const char*> names(NAMES, NAMES + NAME_COUNT);
    std::shuffle(names.begin(), names.end(), random);
    names.resize(random() % (NAME_COUNT + 1));
    return names;
}

TEST(ElementReader, AnswersAreThoseOfTheLookupByName) {
    std::mt19937 random(20261225u);
    for (int round = 0; round < 20000; ++round) {
        const TiXmlElement element = randomElement(random);
        // Half of the rounds ask in the element's own order, as the file's readers do.
        std::vector<const char*> attributeNames = randomQuestions(random);
        std::vector<const char*> childNames = randomQuestions(random);
        if (round % 2 == 0) {
            attributeNames.clear();
            for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
                attributeNames.push_back(a->Name());
            childNames.clear();
            for (const TiXmlElement* c = element.FirstChildElement(); c; c = c->NextSiblingElement())
                if (std::find_if(childNames.begin(), childNames.end(), [c](const char* name) {
                        return std::string(name) == c->Value();
                    }) == childNames.end())
                    childNames.push_back(c->Value());
        }

        AttributeReader attributes(&element);
        for (const char* name : attributeNames)
            ASSERT_EQ(attributes.text(name), element.Attribute(name)) << round << " " << name;
        ChildReader<const TiXmlElement> children(&element);
        for (const char* name : childNames)
            ASSERT_EQ(children.element(name), element.FirstChildElement(name)) << round << " " << name;
    }
}

TEST(ElementReader, ANullElementHoldsNothing) {
    AttributeReader attributes(nullptr);
    EXPECT_EQ(attributes.text("x"), nullptr);
    ChildReader<TiXmlElement> children(nullptr);
    EXPECT_EQ(children.element("Position"), nullptr);
}

}  // namespace
}  // namespace internal
}  // namespace tervox

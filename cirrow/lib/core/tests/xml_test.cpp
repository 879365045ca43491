/*
 * Covers the XML reader, the entity table and the XML writer. The reader turns a text into a flat
 * array of tokens, each holding a kind, start and end offsets into the text, a child count and the
 * index of its parent. Text and tokens therefore have to be kept together, which the Doc helper
 * does for the reading tests. The writer appends to a string in a fixed buffer, and one test feeds
 * its output back to the reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/xml.h"

namespace {

// Parses in its constructor and keeps the result code and token count, so that failed parses can
// be examined as well. The capacity is the hard limit on tokens; none are added beyond it.
struct Doc {
  std::string text;
  std::vector<Cirrow_XML_Token> tokens;
  uint32_t count = 0;
  Cirrow_ResponseCode_t rc = CIRROW_ERROR;

  explicit Doc(std::string t, uint32_t capacity = 64) : text(std::move(t)), tokens(capacity) {
    Cirrow_XML_Parser parser;
    cirrow_xml_parser_init(&parser);
    rc = cirrow_xml_parse(&parser, text.data(), text.size(), tokens.data(), capacity, &count);
  }
  // Resolves one token to its piece of the text; offsets that are refused give a marker that
  // matches no expected value.
  std::string tok(uint32_t i) const {
    const char *s = nullptr;
    uint32_t n = 0;
    if (cirrow_xml_parse_token(text.data(), text.size(), &tokens[i], &s, &n) != CIRROW_SUCCESS) return "<bad>";
    return std::string(s, n);
  }
  std::string element(const char *name, Cirrow_ResponseCode_t *code = nullptr) const {
    const char *s = nullptr;
    uint32_t n = 0;
    Cirrow_ResponseCode_t r =
        cirrow_xml_parse_element(text.data(), text.size(), tokens.data(), count, name, uint32_t(strlen(name)), &s, &n);
    if (code) *code = r;
    // Separates an element without text, whose pointer stays null, from a found text. The optional
    // code tells a missing element apart.
    return s ? std::string(s, n) : std::string("(null)");
  }
};

TEST(XmlRead, DeclarationRootAndChildren) {
  Doc d(R"(<?xml version="1.0" encoding="UTF-8"?><R><A>1</A><B>two</B></R>)");
  ASSERT_EQ(d.rc, CIRROW_SUCCESS);
  struct Want {
    int kind;
    const char *text;
    int parent;
  };
  // Parents are indexes into the same list, with -1 for the top level. An attribute's value hangs
  // below the attribute, so "1.0" has parent 1 and not 0, and "two" has parent 8, the token of B.
  const Want want[] = {{6, "xml", -1},   {2, "version", 0}, {4, "1.0", 1}, {2, "encoding", 0}, {4, "UTF-8", 3},
                       {1, "R", -1},     {1, "A", 5},       {4, "1", 6},   {1, "B", 5},        {4, "two", 8}};
  ASSERT_EQ(d.count, std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(d.tokens[i].kind, want[i].kind) << i;
    EXPECT_EQ(d.tok(uint32_t(i)), want[i].text) << i;
    EXPECT_EQ(d.tokens[i].parent, want[i].parent) << i;
  }
  // The size counts direct children: A and B, but not the texts below them.
  EXPECT_EQ(d.tokens[5].size, 2);

  Cirrow_StringKV entries[4];
  uint32_t n = 0;
  ASSERT_EQ(cirrow_xml_parse_child_elements(d.text.data(), d.text.size(), d.tokens.data(), d.count, "R", 1, entries, 4,
                                            &n),
            CIRROW_SUCCESS);
  ASSERT_EQ(n, 2u);
  // Keys and values are ranges of the document without a terminator of their own, so the lengths
  // must be used.
  EXPECT_EQ(std::string(entries[0].key, entries[0].key_length), "A");
  EXPECT_EQ(std::string(entries[0].value, entries[0].value_length), "1");
  EXPECT_EQ(std::string(entries[1].key, entries[1].key_length), "B");
  EXPECT_EQ(std::string(entries[1].value, entries[1].value_length), "two");
  const char *root = nullptr;
  uint32_t rl = 0;
  // The root is the first element, R, even though the declaration occupies token 0.
  ASSERT_EQ(cirrow_xml_parse_root_element(d.text.data(), d.text.size(), d.tokens.data(), d.count, &root, &rl),
            CIRROW_SUCCESS);
  EXPECT_EQ(std::string(root, rl), "R");
}

TEST(XmlRead, AwsErrorAndS3Answers) {
  // Five tokens for the declaration, one for Error and two for each of the three children make 12,
  // within the limit of 18.
  Doc err(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>RequestTimeTooSkewed</Code>"
      "<Message>The difference between the request time and the current time is too large.</Message>"
      "<RequestTime>20261216T120000Z</RequestTime></Error>",
      18);
  ASSERT_EQ(err.rc, CIRROW_SUCCESS);
  EXPECT_EQ(err.element("Code"), "RequestTimeTooSkewed");
  EXPECT_EQ(err.element("Message").substr(0, 14), "The difference");

  Doc s3(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<InitiateMultipartUploadResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">\n"
      "  <Bucket>bucket</Bucket>\n  <Key>dir/file.bin</Key>\n  <UploadId>VXBsb2FkIElE</UploadId>\n"
      "</InitiateMultipartUploadResult>");
  ASSERT_EQ(s3.rc, CIRROW_SUCCESS);
  // The declaration takes tokens 0 to 4, and the line break after it makes none, so the root is
  // token 5 and its xmlns follows as a namespace.
  EXPECT_EQ(s3.tokens[5].kind, CIRROW_XML_TOKEN_ELEMENT);
  EXPECT_EQ(s3.tokens[6].kind, CIRROW_XML_TOKEN_NAMESPACE);
  EXPECT_EQ(s3.tok(6), "xmlns");
  EXPECT_EQ(s3.element("UploadId"), "VXBsb2FkIElE");
  Cirrow_ResponseCode_t rc;
  s3.element("ETag", &rc);
  EXPECT_EQ(rc, CIRROW_XML_ELEMENT_NOT_FOUND);
}

TEST(XmlRead, TextsAndOtherNodes) {
  Doc d("<!DOCTYPE note>\n<!-- c --><r a='1' xmlns:s3=\"u\" flag><e>   </e><f>  x</f><![CDATA[<raw>]]>"
        "<?pi do it?><empty/></x>");
  ASSERT_EQ(d.rc, CIRROW_SUCCESS) << d.count;
  std::vector<std::pair<int, std::string>> got;
  for (uint32_t i = 0; i < d.count; ++i) got.emplace_back(d.tokens[i].kind, d.tok(i));
  // The xmlns prefix is stripped, leaving "s3", and an attribute without a value yields a single
  // token. Leading blanks stay in a text that has other characters, and CDATA is delivered without
  // its brackets.
  std::vector<std::pair<int, std::string>> want = {
      {8, "note"}, {9, " c "}, {1, "r"}, {2, "a"}, {4, "1"}, {3, "s3"}, {4, "u"}, {2, "flag"},
      {1, "e"},    {1, "f"},   {4, "  x"}, {5, "<raw>"}, {7, "pi"}, {4, "do it"}, {1, "empty"}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(d.element("e"), "(null)");  // blank-only text makes no token
  EXPECT_EQ(d.element("f"), "  x");
  EXPECT_EQ(d.tokens[14].parent, 2);  // the end tag </x> closed r regardless of its name
}

TEST(XmlRead, Failures) {
  struct Case {
    const char *text;
    uint32_t capacity;
    Cirrow_ResponseCode_t rc;
    uint32_t tokens;
  };
  const Case cases[] = {
      {"<a", 8, CIRROW_XML_INCOMPLETE, 0},
      {"   ", 8, CIRROW_XML_INCOMPLETE, 0},
      {"x<a/>", 8, CIRROW_XML_INVALID_CHARACTER, 0},
      {"<a><b>text", 8, CIRROW_XML_INCOMPLETE, 2},
      {"<a><b></b></a>", 1, CIRROW_XML_TOO_FEW_TOKENS, 1},
      {"<1a/>", 8, CIRROW_XML_INVALID_CHARACTER, 0},
      {"<a b=1/>", 8, CIRROW_XML_INVALID_CHARACTER, 2},
      {"<a b=\"1/>", 8, CIRROW_XML_INCOMPLETE, 2},
      {"<!ELEMENT x>", 8, CIRROW_XML_INVALID_CHARACTER, 0},
      {"<!-- open", 8, CIRROW_XML_INCOMPLETE, 0},
      {"<a><![CDAT[x]]></a>", 8, CIRROW_XML_INVALID_CHARACTER, 1},
      {"<a x", 8, CIRROW_XML_INCOMPLETE, 2},
  };
  for (const Case &c : cases) {
    Doc d(c.text, c.capacity);
    EXPECT_EQ(d.rc, c.rc) << c.text;
    // The count tells how many tokens were made before the failure. In the case with capacity 1, a
    // takes the one slot and b has none; where a quote is left open, the element and attribute
    // names count but the value does not.
    EXPECT_EQ(d.count, c.tokens) << c.text;
  }
  Cirrow_XML_Parser p;
  cirrow_xml_parser_init(&p);
  uint32_t n;
  Cirrow_XML_Token t[2];
  // A null text is an argument error even with length 0, not an incomplete document.
  EXPECT_EQ(cirrow_xml_parse(&p, nullptr, 0, t, 2, &n), CIRROW_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(cirrow_xml_parser_init(nullptr), CIRROW_ERROR_NULL_ARGUMENT);
}

// 200,000 open elements would exhaust the stack of a parser that calls itself for each level. End
// tags make no tokens, so a capacity equal to the depth is just enough, and the innermost element
// has its neighbour, depth - 2, as parent.
TEST(XmlRead, DeepNestingNeedsNoStack) {
  const int depth = 200000;
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  Doc d(text, depth);
  EXPECT_EQ(d.rc, CIRROW_SUCCESS);
  EXPECT_EQ(d.count, uint32_t(depth));
  EXPECT_EQ(d.tokens[depth - 1].parent, depth - 2);
}

TEST(XmlRead, TokenBounds) {
  const char text[] = "<a/>";
  const char *s;
  uint32_t n;
  // The second and third numbers are the start and end offsets. Against a length of 4 they fail in
  // turn because the end is 9, the start 3 lies after the end 2, the start 4 is already at the end
  // of the text, and the start is negative.
  Cirrow_XML_Token beyond{1, 1, 9, 0, -1}, reversed{1, 3, 2, 0, -1}, atEnd{1, 4, 4, 0, -1}, negative{1, -1, 2, 0, -1};
  EXPECT_EQ(cirrow_xml_parse_token(text, 4, &beyond, &s, &n), CIRROW_XML_PARSE_ERROR);
  EXPECT_EQ(cirrow_xml_parse_token(text, 4, &reversed, &s, &n), CIRROW_XML_PARSE_ERROR);
  EXPECT_EQ(cirrow_xml_parse_token(text, 4, &atEnd, &s, &n), CIRROW_XML_PARSE_ERROR);
  EXPECT_EQ(cirrow_xml_parse_token(text, 4, &negative, &s, &n), CIRROW_XML_PARSE_ERROR);
}

TEST(XmlEntities, TableLookups) {
  const char chars[] = "\"'<>&";
  const char *names[] = {"quot", "apos", "lt", "gt", "amp"};
  for (int i = 0; i < 5; ++i) {
    const Cirrow_XML_Entity *e = cirrow_xml_entity_for_char(chars[i]);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, names[i]);
    // Comparing the pointers shows that both lookups lead to the same table entry.
    EXPECT_EQ(cirrow_xml_entity_for_name(names[i], strlen(names[i])), e);
  }
  EXPECT_EQ(cirrow_xml_entity_for_char('a'), nullptr);
  // "l" begins "lt" but is no entity name; the whole name has to match.
  EXPECT_EQ(cirrow_xml_entity_for_name("l", 1), nullptr);
}

TEST(XmlWrite, DocumentElementsAndEscaping) {
  // Has to start as an empty string, because each writer call appends after the text already in
  // the buffer.
  char buf[256] = "";
  Cirrow_StringKV attr{"xmlns", 5, "http://s3.amazonaws.com/doc/2006-03-01/", 39};
  Cirrow_StringKV *attrs[] = {&attr};
  ASSERT_EQ(cirrow_xml_write_start_document(buf, sizeof buf, "1.0", "UTF-8"), CIRROW_SUCCESS);
  ASSERT_EQ(cirrow_xml_write_start_element(buf, sizeof buf, "CompleteMultipartUpload", 23, attrs, 1), CIRROW_SUCCESS);
  ASSERT_EQ(cirrow_xml_write_text_element(buf, sizeof buf, "Key", 3, "a<b", 3), CIRROW_SUCCESS);
  ASSERT_EQ(cirrow_xml_write_characters(buf, sizeof buf, "\"'&>", 4), CIRROW_SUCCESS);
  ASSERT_EQ(cirrow_xml_write_empty_element(buf, sizeof buf, "E", 1, nullptr, 0), CIRROW_SUCCESS);
  ASSERT_EQ(cirrow_xml_write_end_element(buf, sizeof buf, "CompleteMultipartUpload", 23), CIRROW_SUCCESS);
  EXPECT_STREQ(buf,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CompleteMultipartUpload "
               "xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Key>a&lt;b</Key>&quot;&apos;&amp;&gt;<E/>"
               "</CompleteMultipartUpload>");

  // What was written reads back.
  Doc d(buf);
  ASSERT_EQ(d.rc, CIRROW_SUCCESS);
  // The reader returns the raw text with its entities, so a caller who wants "a<b" has to decode
  // it separately.
  EXPECT_EQ(d.element("Key"), "a&lt;b");
}

TEST(XmlWrite, BufferLimits) {
  // Three characters and the terminator fill the array, so nothing can be appended. That is a
  // write error, distinct from having some room but too little.
  char full[4] = "abc";
  EXPECT_EQ(cirrow_xml_write_end_element(full, sizeof full, "a", 1), CIRROW_XML_WRITE_ERROR);
  EXPECT_EQ(cirrow_xml_write_characters(full, sizeof full, "x", 1), CIRROW_XML_WRITE_ERROR);

  // Room for <Key> but not for the escaped characters.
  char buf[9] = "";
  ASSERT_EQ(cirrow_xml_write_start_element(buf, sizeof buf, "Key", 3, nullptr, 0), CIRROW_SUCCESS);
  // "<Key>" leaves room for 3 characters before the terminator, while "a&lt;b" needs 6. The buffer
  // stays as it was, without even the "a" that would have fitted.
  EXPECT_EQ(cirrow_xml_write_characters(buf, sizeof buf, "a<b", 3), CIRROW_XML_BUFFER_TOO_SHORT);
  EXPECT_STREQ(buf, "<Key>");
  char small[6] = "";
  // "</Key>" is 6 characters long and needs a seventh byte for the terminator.
  EXPECT_EQ(cirrow_xml_write_end_element(small, sizeof small, "Key", 3), CIRROW_XML_BUFFER_TOO_SHORT);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(cirrow_xml_write_start_document(small, sizeof small, "1.0", nullptr), CIRROW_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(cirrow_xml_write_start_element(nullptr, 4, "a", 1, nullptr, 0), CIRROW_ERROR_NULL_ARGUMENT);
}

}  // namespace

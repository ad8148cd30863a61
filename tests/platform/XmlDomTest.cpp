/*
 * Tests the XML document wrapper against a portal-like answer and small inline documents. The
 * tests cover path-expression selection, the by-name element index, reading and building nodes,
 * the lifetime of handles, parse errors, entities, and the encodings of strings and files. Most
 * tests load text through Loaded, then query through Document, Node, NodeList and NamedNodeMap and
 * compare names, texts and serialised XML. The file tests write encoded bytes into a temporary
 * folder owned by the fixture and load them by path. Node and list handles are expected to stay
 * usable after their Document object goes out of scope or is reloaded.
 */
#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>
#include <libxml/xmlerror.h>

#include <string>

#include "platform/rtl/CodePages.h"
#include "tests/support/Fixtures.h"

namespace {

using xml::Document;
using xml::EXmlError;
using xml::Node;
using xml::NodeType;

// A portal-like answer: a Status without code before the one with it, records in two places,
// a Receiver outside MD007 before the one inside it.
const char* const kAnswer =
    "<Response>"
    "<Status Description=\"first\"/>"
    "<Status code=\"0\" Description=\"ok\"/>"
    "<Receiver><R1 ID=\"outside\"/></Receiver>"
    "<Data>"
    "<Record><Field name=\"Id\" value=\"u1\"/><Field name=\"Name\" value=\"张三\"/></Record>"
    "<Record><Field name=\"Name\" value=\"李四\"/><Field name=\"Id\" value=\"u2\"/></Record>"
    "</Data>"
    "<Record><Field name=\"Id\" value=\"u3\"/></Record>"
    "<MD007><Receiver><R1 ID=\"inside\"/><R2 ID=\"second\"/></Receiver><Title Value=\"月报\"/></MD007>"
    "</Response>";

// Returns the document even when loading failed, so the test goes on with an empty document after
// the recorded failure, which carries ParseError().Reason as its message.
Document Loaded(const std::string& text) {
    Document doc;
    EXPECT_TRUE(doc.LoadXML(text)) << doc.ParseError().Reason;
    return doc;
}

// ---- Selection ---------------------------------------------------------------------------------

struct XPathCase {
    const char* context;  // path from the document to the context node; empty: the document
    const char* xpath;
    // Expected size of the NodeList; 0 also requires SelectSingleNode to return a null node.
    int count;
    const char* firstName;  // NodeName of the first node
    const char* firstText;  // its Text, or for an element the ID/value attribute checked below
};

// Gives each parameterised case a readable name in gtest output instead of a byte dump of the
// struct.
void PrintTo(const XPathCase& c, std::ostream* os) { *os << '"' << c.xpath << "\" from \"" << c.context << '"'; }

class XmlXPath : public ::testing::TestWithParam<XPathCase> {};

TEST_P(XmlXPath, SelectsWhatTheSystemsExpressionsSelect) {
    const XPathCase& c = GetParam();
    Document doc = Loaded(kAnswer);
    // An empty context string, whose first char is the terminator, means the document node itself;
    // otherwise the context is the first node the context path selects.
    Node context = *c.context ? doc.SelectSingleNode(c.context) : doc.AsNode();
    ASSERT_FALSE(context.IsNull());
    xml::NodeList list = context.SelectNodes(c.xpath);
    ASSERT_EQ(list.Length(), c.count);
    // SelectSingleNode must give the same node as the first item of SelectNodes, compared by
    // identity below.
    Node first = context.SelectSingleNode(c.xpath);
    if (c.count == 0) {
        EXPECT_TRUE(first.IsNull());
        return;
    }
    ASSERT_FALSE(first.IsNull());
    EXPECT_TRUE(first == list.Item(0));
    EXPECT_EQ(first.NodeName(), c.firstName);
    if (first.Type() == NodeType::Attribute) {
        EXPECT_EQ(first.Text(), c.firstText);
    } else {
        // Picks the attribute that carries the expected text: R1 has ID, the Status with code
        // gives code, and Field gives value. A Record has none of them, so key falls back to value
        // and GetAttribute returns the empty string, which matches the empty firstText.
        std::string key = first.HasAttribute("ID") ? "ID" : first.HasAttribute("code") ? "code" : "value";
        EXPECT_EQ(first.GetAttribute(key), c.firstText);
    }
}

// (//Record)[2] is the second Record, whose Id field comes after Name, so one Field with u2 is
// selected. The third Record, outside Data, has no Name field. R1 from the document node finds
// nothing because a relative step only looks at the document's own child, Response. Record from
// //Data counts 2, since the third Record lies outside Data.
INSTANTIATE_TEST_SUITE_P(
    Expressions, XmlXPath,
    ::testing::Values(XPathCase{"", "//Status[@code]", 1, "Status", "0"},
                      XPathCase{"", "//Record", 3, "Record", ""},
                      XPathCase{"(//Record)[2]", "Field[@name='Id']", 1, "Field", "u2"},
                      XPathCase{"(//Record)[3]", "Field[@name='Name']", 0, "", ""},
                      XPathCase{"//MD007/Receiver", "R1", 1, "R1", "inside"},
                      XPathCase{"", "//MD007/Receiver", 1, "Receiver", ""},
                      XPathCase{"", "//MD007/Title/@Value", 1, "Value", "月报"},
                      XPathCase{"//Data", "Record", 2, "Record", ""},
                      XPathCase{"", "R1", 0, "", ""}));

TEST(XmlDom, RecordsComeInDocumentOrderWithTheirFields) {
    Document doc = Loaded(kAnswer);
    xml::NodeList records = doc.SelectNodes("//Record");
    std::vector<std::string> ids;
    // Ids come out as u1, u2, u3 although the second Record lists Name before Id and the third
    // lies outside Data: the node set is in document order.
    for (int i = 0; i < records.Length(); ++i) ids.push_back(records.Item(i).SelectSingleNode("Field[@name='Id']").GetAttribute("value"));
    EXPECT_EQ(ids, (std::vector<std::string>{"u1", "u2", "u3"}));
    // Indexes past the end or below zero yield a null node rather than throwing.
    EXPECT_TRUE(records.Item(3).IsNull());
    EXPECT_TRUE(records.Item(-1).IsNull());
}

TEST(XmlDom, InvalidOrNonNodePathExpressionsRaise) {
    Document doc = Loaded(kAnswer);
    // A syntax error and an expression whose result is a number rather than a node set both throw
    // EXmlError.
    EXPECT_THROW(doc.SelectNodes("//["), EXmlError);
    EXPECT_THROW(doc.SelectSingleNode("count(//Record)"), EXmlError);
}

TEST(XmlDom, NamesThatMayStandInAPathExpression) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"Button1", true},        {"_x", true},      {"sPublicVer", true}, {"a.b-c", true},  {"名称", true},
        {"div", true},            {"", false},       {"1abc", false},      {"-a", false},    {".a", false},
        {"a b", false},           {"x:y", false},    {"*", false},         {"a|//b", false}, {"a/..", false},
        {"a[1]", false},          {" a", false},     {"a\n", false},       {std::string("a\0b", 3), false},
        {"\xC3\x28", false},
    };
    // IsValidName accepts a colon-free XML name that cannot change a path expression. A digit,
    // hyphen or dot may not start it, and blanks, prefixes, wildcards, unions, steps, predicates,
    // an embedded NUL and malformed bytes are rejected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xml::IsValidName(c.text), c.valid);
    }
    // A valid name selects elements of that name only.
    Document doc = Loaded("<r><div a=\"1\"/><text a=\"2\"/></r>");
    // Both div and text are valid names even though text is also a node-test keyword; as bare name
    // tests, both still match elements.
    for (const char* name : {"div", "text"}) EXPECT_FALSE(doc.SelectSingleNode(std::string("//") + name).IsNull());
}

// The index by name answers what the path expression "//name" answers, node for node.
void ExpectSameAsPathExpression(const Document& doc, const std::string& name) {
    SCOPED_TRACE(name);
    const xml::NodeList byIndex = doc.ElementsNamed(name);
    const xml::NodeList byPath = doc.SelectNodes("//" + name);
    ASSERT_EQ(byIndex.Length(), byPath.Length());
    // Equality compares node identity, so both lists must hold the same nodes in the same order.
    // FirstElementNamed must match the first item, which for a missing name is the null item at
    // index 0.
    for (int i = 0; i < byPath.Length(); ++i) EXPECT_TRUE(byIndex.Item(i) == byPath.Item(i)) << i;
    EXPECT_TRUE(doc.FirstElementNamed(name) == byPath.Item(0));
}

TEST(XmlDom, ElementsByNameAreThoseThePathExpressionSelects) {
    // The root itself, nesting, repeated names in and out of order, namespaces (a default one,
    // a prefix) that the unprefixed name test passes over, names of node tests and operators.
    Document doc = Loaded(
        "<!DOCTYPE Form [<!ELEMENT btnOk ANY><!ENTITY e \"<btnOk n='9'/>\">]>"
        "<Form n=\"0\"><Panel1><btnOk n=\"1\"><btnOk n=\"2\"/></btnOk></Panel1>"
        "<x:btnOk xmlns:x=\"urn:x\" n=\"3\"/><g xmlns=\"urn:g\"><btnOk n=\"4\"/></g>"
        "<btnOk n=\"5\">&e;</btnOk><text/><node/><div/><Form n=\"6\"/><名称 n=\"7\"/><a.b-c/></Form>");
    // Neither missing nor x names an unprefixed element, so both sides must be empty; Form covers
    // the root plus a nested Form.
    for (const char* name : {"Form", "btnOk", "Panel1", "g", "text", "node", "div", "名称", "a.b-c", "missing", "x"}) {
        ExpectSameAsPathExpression(doc, name);
    }
    EXPECT_EQ(doc.FirstElementNamed("btnOk").GetAttribute("n"), "1");
    // There are four btnOk: n=1, its nested n=2, n=5, and the one that entity e expands to inside
    // n=5. The prefixed n=3 and n=4, in the default namespace urn:g, are not counted.
    EXPECT_EQ(doc.ElementsNamed("btnOk").Length(), 4);
    // Texts that are no XML name select nothing rather than becoming an expression.
    for (const char* text : {"", "x:btnOk", "*", "btnOk|//Form", "btnOk[1]", "1a"}) {
        EXPECT_EQ(doc.ElementsNamed(text).Length(), 0) << text;
        EXPECT_TRUE(doc.FirstElementNamed(text).IsNull()) << text;
    }
}

TEST(XmlDom, ElementsByNameFollowAppendedAndReloadedNodes) {
    Document doc = Loaded("<r><a n=\"1\"/><b><a n=\"2\"/></b></r>");
    Node r = doc.DocumentElement();
    ASSERT_EQ(doc.FirstElementNamed("a").GetAttribute("n"), "1");
    // The first a moves behind the second: document order changes.
    r.AppendChild(doc.FirstElementNamed("a"));
    // The index has to follow the new order: the first remaining a in document order is now n=2,
    // inside b.
    EXPECT_EQ(doc.FirstElementNamed("a").GetAttribute("n"), "2");
    // A new element, and one copied from another document.
    Node c = doc.CreateElement("c");
    // A created but unattached element is not in the tree yet, so it is not found by name.
    EXPECT_TRUE(doc.FirstElementNamed("c").IsNull());
    r.SelectSingleNode("b").AppendChild(c);
    EXPECT_TRUE(doc.FirstElementNamed("c") == c);
    Document other = Loaded("<o><d/></o>");
    // Appending a node of another document copies it, so other still has its own d afterwards.
    r.AppendChild(other.FirstElementNamed("d"));
    for (const char* name : {"a", "b", "c", "d", "r"}) ExpectSameAsPathExpression(doc, name);
    EXPECT_EQ(other.ElementsNamed("d").Length(), 1);
    // Loaded again: the new tree's elements only; handles into the old one still work.
    const xml::NodeList old = doc.ElementsNamed("a");
    ASSERT_TRUE(doc.LoadXML("<r><c/></r>"));
    EXPECT_TRUE(doc.FirstElementNamed("a").IsNull());
    EXPECT_EQ(doc.ElementsNamed("c").Length(), 1);
    // The list taken before reloading still reads n=2 from the old tree.
    EXPECT_EQ(old.Item(0).GetAttribute("n"), "2");
}

// ---- Reading nodes and attributes ----------------------------------------------------------------

TEST(XmlDom, ReadsNamesTextsAndAttributes) {
    Document doc = Loaded("<Root a=\"1 &amp; &quot;2&quot;\" b=\"中文\"><x>one</x><y>t<z>wo</z></y><!--c--></Root>");
    Node root = doc.DocumentElement();
    ASSERT_FALSE(root.IsNull());
    EXPECT_EQ(root.NodeName(), "Root");
    EXPECT_EQ(root.Type(), NodeType::Element);
    // Text concatenates the descendant text in document order, one + t + wo, leaving out the
    // comment.
    EXPECT_EQ(root.Text(), "onetwo");
    // Entity and character references in attribute values come back resolved.
    EXPECT_EQ(root.GetAttribute("a"), "1 & \"2\"");
    EXPECT_EQ(root.GetAttribute("b"), "中文");
    EXPECT_EQ(root.GetAttribute("missing"), "");
    EXPECT_FALSE(root.HasAttribute("missing"));

    xml::NamedNodeMap attrs = root.Attributes();
    ASSERT_EQ(attrs.Length(), 2);
    EXPECT_EQ(attrs.Item(1).NodeName(), "b");
    // Index 2 equals the length, so it is past the end and yields a null node.
    EXPECT_TRUE(attrs.Item(2).IsNull());
    Node a = attrs.GetNamedItem("a");
    ASSERT_FALSE(a.IsNull());
    EXPECT_EQ(a.Type(), NodeType::Attribute);
    EXPECT_EQ(a.Text(), "1 & \"2\"");
    // Xml of an attribute escapes the ampersand and the double quotes again.
    EXPECT_EQ(a.Xml(), "a=\"1 &amp; &quot;2&quot;\"");
    EXPECT_TRUE(attrs.GetNamedItem("A").IsNull());  // names are case-sensitive

    xml::NodeList children = root.ChildNodes();
    ASSERT_EQ(children.Length(), 3);
    EXPECT_EQ(children.Item(0).NodeName(), "x");
    // Comment and text children report the DOM-style names #comment and #text.
    EXPECT_EQ(children.Item(2).NodeName(), "#comment");
    EXPECT_EQ(children.Item(0).ChildNodes().Item(0).NodeName(), "#text");
    EXPECT_TRUE(children.Item(0).ParentNode() == root);
    // An attribute node has no children and no attributes of its own.
    EXPECT_EQ(a.ChildNodes().Length(), 0);
    EXPECT_EQ(a.Attributes().Length(), 0);
}

TEST(XmlDom, DropsBlankTextUnlessAskedToPreserveIt) {
    const std::string text = "<Root>\r\n  <R1/>\r\n  <R2> </R2>\r\n  <P xml:space=\"preserve\"> <q/> </P>\r\n</Root>";
    Document doc = Loaded(text);
    Node root = doc.DocumentElement();
    // The root keeps only R1, R2 and P: the four blank runs between them are dropped on load.
    EXPECT_EQ(root.ChildNodes().Length(), 3);
    EXPECT_EQ(root.SelectSingleNode("R2").ChildNodes().Length(), 0);
    // Under xml:space="preserve", the blanks around q are kept: blank, q, blank.
    EXPECT_EQ(root.SelectSingleNode("P").ChildNodes().Length(), 3);

    Document kept;
    kept.SetPreserveWhiteSpace(true);
    ASSERT_TRUE(kept.LoadXML(text));
    // With preservation on, the root keeps its four blank text nodes plus the three elements,
    // seven in all.
    EXPECT_EQ(kept.DocumentElement().ChildNodes().Length(), 7);
}

TEST(XmlDom, NullNodesRaiseOnUse) {
    Node null;
    EXPECT_TRUE(null.IsNull());
    // A null node converts to false.
    EXPECT_FALSE(static_cast<bool>(null));
    EXPECT_THROW(null.NodeName(), EXmlError);
    EXPECT_THROW(null.Text(), EXmlError);
    EXPECT_THROW(null.SelectSingleNode("x"), EXmlError);
    EXPECT_THROW(null.SetAttribute("a", "b"), EXmlError);
    Document doc;
    // Appending a null node raises on a document too, not only through node methods.
    EXPECT_THROW(doc.AppendChild(null), EXmlError);
}

// ---- Building and serialising --------------------------------------------------------------------

TEST(XmlDom, BuildsAndSerialisesADocument) {
    Document doc;
    // A fresh document does not validate on parse and has no document element.
    EXPECT_FALSE(doc.ValidateOnParse());
    EXPECT_TRUE(doc.DocumentElement().IsNull());
    Node root = doc.AppendChild(doc.CreateElement("Root"));
    EXPECT_TRUE(doc.DocumentElement() == root);
    Node r1 = root.AppendChild(doc.CreateElement("R1"));
    // This first value, with &, < and quotes, is overwritten below; only the later value reaches
    // the serialisation.
    r1.SetAttribute("ID", "a&b<\"c>");
    r1.SetAttribute("Name", "张三");
    Node id = r1.Attributes().GetNamedItem("ID");
    r1.SetAttribute("ID", "u1 & co");  // replaced in place, not added
    EXPECT_EQ(id.Text(), "u1 & co");
    root.AppendChild(doc.CreateElement("R2"));
    EXPECT_EQ(root.Xml(), "<Root><R1 ID=\"u1 &amp; co\" Name=\"张三\"/><R2/></Root>");
    // The document's serialisation ends with CRLF; the element's does not.
    EXPECT_EQ(doc.Xml(), "<Root><R1 ID=\"u1 &amp; co\" Name=\"张三\"/><R2/></Root>\r\n");
    // OwnerDocument compares equal to the Document that created the node.
    EXPECT_EQ(r1.OwnerDocument(), doc);

    // The concatenated text is UTF-8 although the declaration names GB2312, and the values are
    // expected back unchanged.
    Document back = Loaded("<?xml version=\"1.0\" encoding=\"GB2312\"?>" + root.Xml());
    EXPECT_EQ(back.SelectSingleNode("//R1").GetAttribute("ID"), "u1 & co");
    EXPECT_EQ(back.SelectSingleNode("//R1/@Name").Text(), "张三");
}

TEST(XmlDom, RejectsWhatCannotBeBuilt) {
    Document doc;
    // A leading digit and an embedded blank fail the same rules IsValidName applies.
    EXPECT_THROW(doc.CreateElement("1bad"), EXmlError);
    EXPECT_THROW(doc.CreateElement("a b"), EXmlError);
    Node root = doc.AppendChild(doc.CreateElement("Root"));
    // A document holds a single top element, so adding a second root raises.
    EXPECT_THROW(doc.AppendChild(doc.CreateElement("Second")), EXmlError);
    EXPECT_THROW(root.SetAttribute("bad name", "x"), EXmlError);
    Node child = root.AppendChild(doc.CreateElement("Child"));
    // Appending an ancestor, or the node itself, would form a cycle and raises.
    EXPECT_THROW(child.AppendChild(root), EXmlError);
    EXPECT_THROW(child.AppendChild(child), EXmlError);
    root.SetAttribute("a", "1");
    // Attribute nodes cannot become children.
    EXPECT_THROW(child.AppendChild(root.Attributes().GetNamedItem("a")), EXmlError);
    // None of the rejected calls changed the tree.
    EXPECT_EQ(root.Xml(), "<Root a=\"1\"><Child/></Root>");
}

TEST(XmlDom, AppendingMovesWithinADocumentAndCopiesFromAnother) {
    Document doc = Loaded("<a><b>y</b>x</a>");
    Node a = doc.DocumentElement();
    Node y = a.SelectSingleNode("b").ChildNodes().Item(0);
    // Appended after the text "x": the moved text node must stay a node of its own.
    Node moved = a.AppendChild(y);
    EXPECT_TRUE(moved == y);
    EXPECT_EQ(y.Text(), "y");
    // There are three children: the emptied b, the text x and the moved y, rather than x and y
    // merged into one text node.
    ASSERT_EQ(a.ChildNodes().Length(), 3);
    EXPECT_TRUE(a.ChildNodes().Item(2) == y);
    EXPECT_EQ(a.Xml(), "<a><b/>xy</a>");
    Node c = a.AppendChild(doc.CreateElement("c"));
    // Moving b into c detaches it from a, so it no longer appears before xy.
    c.AppendChild(a.SelectSingleNode("b"));
    EXPECT_EQ(a.Xml(), "<a>xy<c><b/></c></a>");

    Document other = Loaded("<o><p k=\"v\">t</p></o>");
    Node p = other.SelectSingleNode("//p");
    Node copy = a.AppendChild(p);
    // A node from another document comes back as a new handle, and the source tree keeps its p.
    EXPECT_FALSE(copy == p);
    EXPECT_EQ(a.Xml(), "<a>xy<c><b/></c><p k=\"v\">t</p></a>");
    EXPECT_EQ(other.DocumentElement().Xml(), "<o><p k=\"v\">t</p></o>");
}

// ---- Lifetime ------------------------------------------------------------------------------------

TEST(XmlDom, NodesKeepTheirDocumentAlive) {
    // Declared before the block, so the handles outlive both Document objects created inside it.
    Node title;
    xml::NodeList records;
    Node orphan;
    {
        Document doc = Loaded(kAnswer);
        title = doc.SelectSingleNode("//MD007/Title/@Value");
        records = doc.SelectNodes("//Record");
        Document fresh;
        orphan = fresh.CreateElement("Loose");
    }
    // The attribute handle and the record list still read the tree after doc has gone out of
    // scope.
    EXPECT_EQ(title.Text(), "月报");
    EXPECT_EQ(records.Item(2).SelectSingleNode("Field").GetAttribute("value"), "u3");
    orphan.SetAttribute("k", "v");
    EXPECT_EQ(orphan.Xml(), "<Loose k=\"v\"/>");
    // The loose element's document outlives fresh, and OwnerDocument hands back a Document that
    // can take it as its root.
    Document owner = orphan.OwnerDocument();
    owner.AppendChild(orphan);
    EXPECT_EQ(owner.DocumentElement().NodeName(), "Loose");
}

TEST(XmlDom, NodesOfAReloadedDocumentStayReadable) {
    Document doc = Loaded("<old><n>1</n></old>");
    Node n = doc.SelectSingleNode("//n");
    Node loose = doc.CreateElement("Loose");
    ASSERT_TRUE(doc.LoadXML("<new/>"));
    // A handle into the replaced tree still reads its text.
    EXPECT_EQ(n.Text(), "1");
    EXPECT_EQ(doc.DocumentElement().NodeName(), "new");
    // A node of the old content appended to the new one is copied in.
    Node copied = doc.DocumentElement().AppendChild(n);
    EXPECT_FALSE(copied == n);
    // An element created before the reload can still be appended to the new tree.
    doc.DocumentElement().AppendChild(loose);
    EXPECT_EQ(doc.DocumentElement().Xml(), "<new><n>1</n><Loose/></new>");
    // A failed load afterwards does not break the old handle either.
    ASSERT_FALSE(doc.LoadXML("<broken"));
    EXPECT_EQ(n.Text(), "1");
}

// ---- Parse errors and entities --------------------------------------------------------------------

struct BadText {
    const char* text;
    int code;
};

TEST(XmlDom, ParseErrorsLeaveTheDocumentEmptyWithCodeAndReason) {
    // Text with no start tag counts as an empty document; a second top-level element is content
    // after the document's end.
    const BadText cases[] = {
        {"", XML_ERR_DOCUMENT_EMPTY},
        {"<r><a></r>", XML_ERR_TAG_NAME_MISMATCH},
        {"<r>&stdd;</r>", XML_ERR_UNDECLARED_ENTITY},
        {"<r/><s/>", XML_ERR_DOCUMENT_END},
        {"just text", XML_ERR_DOCUMENT_EMPTY},
    };
    for (const BadText& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from a loaded document, so the checks also show that a failed load
        // discards the previous tree.
        Document doc = Loaded("<previous/>");
        EXPECT_FALSE(doc.LoadXML(c.text));
        EXPECT_TRUE(doc.DocumentElement().IsNull());
        EXPECT_EQ(doc.ParseError().ErrorCode, c.code);
        EXPECT_FALSE(doc.ParseError().Reason.empty());
        // The reason is a single line.
        EXPECT_EQ(doc.ParseError().Reason.find('\n'), std::string::npos);
        // A later successful load clears both the code and the reason.
        ASSERT_TRUE(doc.LoadXML("<after/>"));
        EXPECT_EQ(doc.ParseError().ErrorCode, 0);
        EXPECT_EQ(doc.ParseError().Reason, "");
    }
}

TEST(XmlDom, ParseErrorReportsThePosition) {
    Document doc;
    ASSERT_FALSE(doc.LoadXML("<r>\n<a>\n</b></r>"));
    // The mismatching </b> sits on the third line; the column only has to be positive.
    EXPECT_EQ(doc.ParseError().Line, 3);
    EXPECT_GT(doc.ParseError().LinePos, 0);
}

TEST(XmlDom, TheStddEntityReadsAsItsOwnText) {
    Document doc = Loaded(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><!DOCTYPE SC[<!ENTITY stdd \"&amp;stdd;\">]>"
        "<Response><Status code=\"0\" Description=\"a&stdd;b\"/><T>x&stdd;中</T></Response>");
    // stdd is declared as &amp;stdd;, so expanding it yields the literal characters &stdd; in both
    // attribute and element text.
    EXPECT_EQ(doc.SelectSingleNode("//Status[@code]").GetAttribute("Description"), "a&stdd;b");
    EXPECT_EQ(doc.SelectSingleNode("//T").Text(), "x&stdd;中");
    // Serialisation starts with the DOCTYPE, with no XML declaration in front.
    EXPECT_EQ(doc.Xml().substr(0, 9), "<!DOCTYPE");
}

TEST(XmlDom, TextsAreUtf8WhateverTheirDeclarationSays) {
    for (const char* decl : {"<?xml version=\"1.0\" encoding=\"GB2312\"?>", "<?xml version=\"1.0\" encoding=\"Big5\"?>",
                             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(decl);
        // Strings passed to LoadXML are UTF-8 whatever encoding the declaration names, so every
        // case must read back the same characters.
        Document doc = Loaded(std::string(decl) + "<r v=\"資料庫镕\">中文é</r>");
        EXPECT_EQ(doc.DocumentElement().GetAttribute("v"), "資料庫镕");
        EXPECT_EQ(doc.DocumentElement().Text(), "中文é");
    }
}

TEST(XmlDom, ExternalEntitiesAreNeverLoaded) {
    kpatest::TempDir dir;
    std::string secret = dir.Write("secret.txt", "SECRET");
    std::string dtd = dir.Write("ext.dtd", "<!ATTLIST r added CDATA \"from-dtd\">");
    Document doc;
    // The external DTD would add an attribute, and entity x would pull in a file's text.
    doc.LoadXML("<!DOCTYPE r SYSTEM \"file://" + dtd + "\" [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r>&x;</r>");
    // Whether the parser keeps or drops the expansion, the loaded tree may show neither the file's
    // text nor the DTD's default attribute.
    if (!doc.DocumentElement().IsNull()) {
        EXPECT_EQ(doc.DocumentElement().Text().find("SECRET"), std::string::npos);
        EXPECT_FALSE(doc.DocumentElement().HasAttribute("added"));
    }
    // The serialisation must still contain the r element, so a load that failed outright also
    // fails the test, with the parser's reason as the message.
    EXPECT_NE(doc.Xml().find("<r"), std::string::npos) << doc.ParseError().Reason;
}

// ---- Files -------------------------------------------------------------------------------------

class XmlDomFile : public ::testing::Test {
protected:
    kpatest::TempDir dir;

    std::string WriteEncoded(const std::string& name, const std::string& encodingName, const std::u16string& body,
                             int codePage) {
        // The declaration names encodingName while the bytes come from codePage, so the declared
        // name and the actual encoding can differ as a case needs.
        std::string bytes = "<?xml version=\"1.0\" encoding=\"" + encodingName + "\"?>\r\n" +
                            rtl::EncodeCodePageStrict(body, codePage);
        return dir.Write(name, bytes);
    }
};

TEST_F(XmlDomFile, ReadsGb2312FilesHoldingGbkOnlyCharacters) {
    // 镕 and 堃 are in GBK but not in GB2312; the system's parser reads GB2312 as GBK.
    const std::u16string body = u"<Root Name=\"朱镕基\"><Item>堃喆中文</Item></Root>";
    // The same GBK bytes are declared under three names.
    for (const char* name : {"GB2312", "gbk", "CP936"}) {
        SCOPED_TRACE(name);
        std::string path = WriteEncoded(std::string("f-") + name + ".xml", name, body, rtl::CP_GBK);
        Document doc;
        ASSERT_TRUE(doc.Load(path)) << doc.ParseError().Reason;
        EXPECT_EQ(doc.DocumentElement().GetAttribute("Name"), "朱镕基");
        EXPECT_EQ(doc.SelectSingleNode("//Item").Text(), "堃喆中文");
    }
}

TEST_F(XmlDomFile, ReadsBig5Files) {
    const std::u16string body = u"<Root Name=\"資料庫\"><Item>繁體中文測試</Item></Root>";
    // Both names are declared over the same Big5 bytes.
    for (const char* name : {"Big5", "CP950"}) {
        SCOPED_TRACE(name);
        std::string path = WriteEncoded(std::string("f-") + name + ".xml", name, body, rtl::CP_BIG5);
        Document doc;
        ASSERT_TRUE(doc.Load(path)) << doc.ParseError().Reason;
        EXPECT_EQ(doc.DocumentElement().GetAttribute("Name"), "資料庫");
        EXPECT_EQ(doc.SelectSingleNode("//Item").Text(), "繁體中文測試");
    }
}

TEST_F(XmlDomFile, ReadsUtf8LatinAndUtf16Files) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    std::u16string wide = u"\uFEFF<r>中文</r>";
    std::string utf16le;
    // Low byte first, so U+FEFF becomes FF FE and the whole text is UTF-16 little-endian.
    for (char16_t c : wide) {
        utf16le += static_cast<char>(c & 0xFF);
        utf16le += static_cast<char>(c >> 8);
    }
    const Case cases[] = {
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GB2312\"?><r>中文</r>", "中文"},
        {"<r>中文</r>", "中文"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><r>caf\xE9</r>", "café"},
        {utf16le, "中文"},
    };
    // Numbers both the file names u0 to u3 and the trace.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        std::string path = dir.Write("u" + std::to_string(i++) + ".xml", c.bytes);
        Document doc;
        ASSERT_TRUE(doc.Load(path)) << doc.ParseError().Reason;
        EXPECT_EQ(doc.DocumentElement().Text(), c.text);
    }
}

TEST_F(XmlDomFile, AMissingOrBrokenFileIsAParseError) {
    Document doc = Loaded("<previous/>");
    // A missing path fails like a parse error: the previous tree is dropped, the code is nonzero
    // and the reason names the file.
    EXPECT_FALSE(doc.Load(dir.File("none.xml")));
    EXPECT_TRUE(doc.DocumentElement().IsNull());
    EXPECT_NE(doc.ParseError().ErrorCode, 0);
    EXPECT_NE(doc.ParseError().Reason.find("none.xml"), std::string::npos);

    // A file whose tags mismatch reports the same code as in-memory text.
    EXPECT_FALSE(doc.Load(WriteEncoded("broken.xml", "GB2312", u"<r>中文</x>", rtl::CP_GBK)));
    EXPECT_EQ(doc.ParseError().ErrorCode, XML_ERR_TAG_NAME_MISMATCH);
}

}  // namespace

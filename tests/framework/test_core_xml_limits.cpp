// Reading XML that is damaged or made to hurt: every limit refuses the document whole, quickly,
// and leaves the document empty; a document just inside the limits reads.
#include "framework/core/XmlDocument.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using namespace fw;
using coretest::TempFolder;
using coretest::writeFile;

namespace {

std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

// A document that was loaded before, so that a refused load is seen to empty it.
XmlDocument Loaded(const XmlReadLimits& limits = {}) {
  XmlDocument doc;
  doc.SetReadLimits(limits);
  EXPECT_TRUE(doc.LoadXmlString("<root><x>1</x></root>"));
  return doc;
}

void ExpectRefused(XmlDocument& doc, std::string_view text, XmlError error) {
  EXPECT_FALSE(doc.LoadXmlString(text));
  EXPECT_EQ(doc.LastError(), error) << doc.ErrorMessage();
  EXPECT_FALSE(doc.ErrorMessage().empty());
  EXPECT_TRUE(doc.FirstChild().IsNull()) << "a refused document leaves nothing behind";
}

TEST(CoreXmlLimits, HostileDocumentsAreRefusedWhole) {
  // Entities: the classic "billion laughs" and its quadratic cousin (one 4000-character entity
  // used 50,000 times makes 200 million characters from 150 KB), and a harmless-looking DTD.
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><root>&l9;</root>";
  std::string quadratic = "<!DOCTYPE root [<!ENTITY a \"" + std::string(4000, 'x') + "\">]><root>";
  for (int i = 0; i < 50000; ++i) quadratic += "&a;";
  quadratic += "</root>";

  struct Case {
    const char* what;
    std::string text;
    XmlError error;
  };
  const Case cases[] = {
      {"billion laughs", laughs, XmlError::DocumentType},
      {"quadratic entity", quadratic, XmlError::DocumentType},
      {"any document type", "<!DOCTYPE root><root/>", XmlError::DocumentType},
      // 100,000 levels would take the document model minutes; refused at level 257.
      {"deep nesting", Nested(100000), XmlError::TooDeep},
      {"10 MB text", "<root><t>" + std::string(10 << 20, 'y') + "</t></root>", XmlError::TextTooLong},
      {"a long text in pieces", "<root>" + std::string(600000, 'y') + "<!--c-->" + "<![CDATA[" +
                                    std::string(600000, 'z') + "]]></root>",
       XmlError::None},
      {"garbage", "\x89PNG\r\n\x1a\n not xml at all", XmlError::NotWellFormed},
      {"truncated", "<root><general><width>720</wid", XmlError::NotWellFormed},
      {"empty", "", XmlError::NotWellFormed},
      {"two roots", "<a/><b/>", XmlError::NotWellFormed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XmlDocument doc = Loaded();
    if (c.error == XmlError::None) {
      // A comment between two pieces makes two texts, each within the limit.
      EXPECT_TRUE(doc.LoadXmlString(c.text)) << doc.ErrorMessage();
      EXPECT_EQ(doc.LastError(), XmlError::None);
    } else {
      ExpectRefused(doc, c.text, c.error);
    }
  }
}

TEST(CoreXmlLimits, EachLimitHoldsAtItsEdge) {
  XmlReadLimits limits;
  limits.maxDepth = 4;
  limits.maxNodes = 6;
  limits.maxTextLength = 5;
  limits.maxBytes = 200;

  // root, a, b, c, the text and d: six nodes, four deep, a text of five characters. The blank
  // text of the indentation is no node.
  const std::string atEdge = "<root>\n  <a><b><c>12345</c></b></a>\n  <d/>\n</root>";
  XmlDocument doc = Loaded(limits);
  EXPECT_TRUE(doc.LoadXmlString(atEdge)) << doc.ErrorMessage();
  EXPECT_EQ(doc.DocumentElement().Name(), "root");
  EXPECT_EQ(doc.LastError(), XmlError::None);
  EXPECT_EQ(doc.ErrorLine(), 0);

  ExpectRefused(doc, "<root>\n  <a><b><c>12345</c></b></a>\n  <d/><!--x-->\n</root>", XmlError::TooManyNodes);
  ExpectRefused(doc, "<root><a><b><c><d/></c></b></a></root>", XmlError::TooDeep);
  ExpectRefused(doc, "<root>123456</root>", XmlError::TextTooLong);
  ExpectRefused(doc, "<root>1234&amp;5</root>", XmlError::TextTooLong);
  ExpectRefused(doc, "<root>" + std::string(200, ' ') + "</root>", XmlError::TooLarge);
  ExpectRefused(doc, "<root>\n<a>\n</root>", XmlError::NotWellFormed);
  EXPECT_EQ(doc.ErrorLine(), 3);
  EXPECT_NE(doc.ErrorMessage().find("line 3"), std::string::npos) << doc.ErrorMessage();

  // Limits belong to the document that was given them.
  XmlDocument plain;
  EXPECT_EQ(plain.ReadLimits().maxDepth, 256);
  EXPECT_TRUE(plain.LoadXmlString("<root><a><b><c><d/></c></b></a></root>"));
}

TEST(CoreXmlLimits, FilesTooLargeOrNotPlainAreNotRead) {
  TempFolder t;
  XmlReadLimits limits;
  limits.maxBytes = 1000;
  XmlDocument doc = Loaded(limits);

  writeFile(t / "big.xml", "<root>" + std::string(2000, 'x') + "</root>");
  EXPECT_FALSE(doc.LoadXml(FolderItem(t / "big.xml")));
  EXPECT_EQ(doc.LastError(), XmlError::TooLarge);

  writeFile(t / "fits.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>" + std::string(900, 'x') + "</root>");
  EXPECT_TRUE(doc.LoadXml(FolderItem(t / "fits.xml"))) << doc.ErrorMessage();

  // A pipe would keep the read waiting for a writer that never comes; a folder is no file.
  ASSERT_EQ(::mkfifo((t / "pipe.xml").c_str(), 0600), 0);
  EXPECT_FALSE(doc.LoadXml(FolderItem(t / "pipe.xml")));
  EXPECT_EQ(doc.LastError(), XmlError::CannotRead);
  EXPECT_FALSE(doc.LoadXml(FolderItem(t.path())));
  EXPECT_EQ(doc.LastError(), XmlError::CannotRead);
  EXPECT_FALSE(doc.LoadXml(FolderItem(t / "missing.xml")));
  EXPECT_EQ(doc.LastError(), XmlError::CannotRead);
  EXPECT_TRUE(doc.FirstChild().IsNull());
}

}  // namespace

/*
 * Exercises XmlDocument through a full cycle. Nodes are created by the document, appended under a
 * parent, saved to a file with a UTF-8 declaration, loaded back and walked by child and sibling
 * links. An XmlNode is a handle that may be null. A null handle answers with empty names and
 * values and null children, and the walking loops use this as their end test. The tests also fix
 * what loading drops: blank text between elements, and characters XML cannot hold. They also check
 * how load and save failures are reported, by message or system error code.
 */
#include "framework/core/Text.h"
#include "framework/core/XmlDocument.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace fw;
using coretest::readFile;
using coretest::TempFolder;
using coretest::writeFile;

namespace {

// Appends <name>text</name> to parent.
XmlNode addText(XmlDocument& doc, XmlNode parent, const std::string& name, const std::string& text) {
  // AppendChild returns the node it appended, so the new element can be filled once it is in the
  // tree.
  XmlNode e = parent.AppendChild(doc.CreateElement(name));
  e.AppendChild(doc.CreateTextNode(text));
  return e;
}

TEST(CoreXml, BuildSaveLoadWalk) {
  TempFolder t;
  // Each text tests something that must come back unchanged: escaping, multi-byte UTF-8, leading
  // and trailing blanks, a text of only blanks, and line breaks. The empty text is checked apart
  // because it makes no text child.
  const std::vector<std::string> texts = {
      "plain", "",      "a & b < c > d \"q\" 'a'", "été ☀ 𝄞", "  padded  ", "   ",
      "line1\nline2", "cr\rinside", "{Modele} %Y ^Arial^10",
  };
  {
    XmlDocument doc;
    XmlNode root = doc.AppendChild(doc.CreateElement("root"));
    XmlNode list = root.AppendChild(doc.CreateElement("images"));
    list.SetAttribute("nombre", Str(static_cast<int>(texts.size())));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      XmlNode e = addText(doc, list, "libelle", texts[i]);
      e.SetAttribute("index", Str(i));
    }
    ASSERT_TRUE(doc.SaveXml(FolderItem(t / "project.xml")));
  }
  const std::string saved = readFile(t / "project.xml");
  // rfind from position 0 checks that the saved text begins with the declaration.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

  XmlDocument doc;
  ASSERT_TRUE(doc.LoadXml(FolderItem(t / "project.xml"))) << doc.ErrorMessage();
  XmlNode root = doc.FirstChild();
  ASSERT_EQ(root.Name(), "root") << "the declaration is not a node";
  XmlNode list = root.FirstChild();
  EXPECT_EQ(list.Name(), "images");
  EXPECT_EQ(list.GetAttribute("nombre"), "9");
  EXPECT_EQ(list.GetAttribute("absent"), "");
  EXPECT_FALSE(list.HasAttribute("absent"));
  std::size_t i = 0;
  // The loop ends when NextSibling returns a null node, which converts to false.
  for (XmlNode e = list.FirstChild(); e; e = e.NextSibling(), ++i) {
    ASSERT_LT(i, texts.size());
    EXPECT_EQ(e.GetAttribute("index"), Str(i));
    if (texts[i].empty()) {
      EXPECT_TRUE(e.FirstChild().IsNull()) << "an empty text gives an element without child";
      EXPECT_EQ(e.FirstChild().Value(), "");
    } else {
      ASSERT_TRUE(e.FirstChild().IsText()) << i;
      EXPECT_EQ(e.FirstChild().Value(), texts[i]) << i;
    }
  }
  EXPECT_EQ(i, texts.size());
  EXPECT_EQ(list.ChildCount(), 9);
  // Child counts from 0: Child(3) is the fourth element, and Child(9), past the last of nine, is
  // null.
  EXPECT_EQ(list.Child(3).FirstChild().Value(), texts[3]);
  EXPECT_TRUE(list.Child(9).IsNull());
  EXPECT_EQ(list.LastChild().Parent(), list);
  EXPECT_EQ(list.LastChild().PreviousSibling(), list.Child(7));
}

TEST(CoreXml, CommentsBeforeTheRootAndBetweenElements) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadXmlString("<?xml version=\"1.0\"?>\n<!-- note --><settings>\n  <a>1</a>\n  <!-- c -->\n  <b>x</b>\n</settings>"));
  XmlNode first = doc.FirstChild();
  EXPECT_EQ(first.GetType(), XmlNode::Kind::Comment) << "a comment before the root is the first node";
  EXPECT_EQ(first.Value(), " note ");
  EXPECT_EQ(doc.DocumentElement().Name(), "settings");
  std::vector<std::string> names;
  for (XmlNode n = doc.DocumentElement().FirstChild(); n; n = n.NextSibling()) names.push_back(n.Name());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "#comment", "b"})) << "blank text between elements is dropped";
  // Saving a loaded document writes the declaration only once and keeps the leading comment ahead
  // of the root.
  const std::string again = doc.ToString();
  EXPECT_EQ(again.find("<?xml"), 0u);
  EXPECT_EQ(again.find("<?xml", 1), std::string::npos) << "one declaration when a loaded file is saved";
  EXPECT_LT(again.find("<!-- note -->"), again.find("<settings>"));
}

TEST(CoreXml, CharactersXmlCannotHoldAreDropped) {
  TempFolder t;
  XmlDocument doc;
  XmlNode root = doc.AppendChild(doc.CreateElement("root"));
  // The explicit length keeps the control bytes in the string. On the way through the file, 0x01
  // and 0x1f are dropped while the tab stays.
  XmlNode e = addText(doc, root, "v", std::string("a\x01" "b\x1f" "c\td", 8));
  e.SetAttribute("k", std::string("x\x02y", 3));
  ASSERT_TRUE(doc.SaveXml(FolderItem(t / "c.xml")));
  XmlDocument back;
  ASSERT_TRUE(back.LoadXml(FolderItem(t / "c.xml"))) << back.ErrorMessage();
  EXPECT_EQ(back.DocumentElement().FirstChild().FirstChild().Value(), "abc\td");
  EXPECT_EQ(back.DocumentElement().FirstChild().GetAttribute("k"), "xy");
}

TEST(CoreXml, LoadFailuresAreReported) {
  TempFolder t;
  XmlDocument doc;
  EXPECT_FALSE(doc.LoadXml(FolderItem(t / "missing.xml")));
  EXPECT_FALSE(doc.ErrorMessage().empty());
  writeFile(t / "bad.xml", "<root><a></root>");
  EXPECT_FALSE(doc.LoadXml(FolderItem(t / "bad.xml")));
  EXPECT_TRUE(doc.FirstChild().IsNull()) << "a failed load leaves the document empty";
  XmlNode none;
  EXPECT_EQ(none.Name(), "");
  EXPECT_TRUE(none.FirstChild().IsNull());
  // Appending under a null node does nothing and returns another null node.
  EXPECT_TRUE(none.AppendChild(doc.CreateElement("x")).IsNull());
}

TEST(CoreXml, SaveReplacesAnExistingFileWhole) {
  TempFolder t;
  // The old file is longer than the new document, so any 'z' left over would show the old file was
  // not truncated.
  writeFile(t / "s.xml", std::string(5000, 'z'));
  XmlDocument doc;
  XmlNode root = doc.AppendChild(doc.CreateElement("root"));
  addText(doc, root, "nbrthread", "2");
  ASSERT_TRUE(doc.SaveXml(FolderItem(t / "s.xml")));
  const std::string text = readFile(t / "s.xml");
  EXPECT_EQ(text.find('z'), std::string::npos);
  EXPECT_NE(text.find("<nbrthread>2</nbrthread>"), std::string::npos);
  int error = 0;
  // SaveXml takes an optional int pointer that receives the error code of a failed write.
  EXPECT_FALSE(doc.SaveXml(FolderItem(t / "no/folder/s.xml"), &error));
  EXPECT_EQ(error, ENOENT) << "the system's reason comes out of the write";
}

}  // namespace

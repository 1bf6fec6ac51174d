/*
 * Checks how CFile and CStdioFile translate text, track positions, share files and report errors,
 * using real files in a temporary directory. Test bytes are mostly written and read back through
 * TempDir rather than the classes under test, so newline translation shows up as raw bytes. Failed
 * opens are checked in both forms: Open returns false and fills an exception object, while the
 * constructor throws.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win/textfile.h"
#include "tests/platform_win/temp_dir.h"

namespace {

class TextFile : public testing::Test {
 protected:
  // Puts each line in angle brackets so that empty lines and line counts stay visible: "\r\n\r\nx"
  // gives "<><><x>", while an empty file gives "".
  std::string ReadAllLines(const std::string& bytes) {
    TempDir::Write(file, bytes);
    CStdioFile f(file.c_str(), CFile::modeRead | CFile::typeText | CFile::shareDenyWrite);
    std::string all, line;
    while (f.ReadString(line)) all += "<" + line + ">";
    f.Close();
    return all;
  }
  TempDir dir;
  // Must stay below dir, since members are initialized in declaration order and this one calls
  // dir.
  std::string file = dir.File("data.frd");
};

TEST_F(TextFile, WriteStringTurnsNewlinesIntoCrlfAndKeepsCp1252Bytes) {
  {
    CStdioFile f(file.c_str(),
                 CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeText);
    f.WriteString("[HEADER]\n");
    f.WriteString("M\xB2\t1.05\n");
    f.WriteString(std::string("Angle 5\xB0") + "\n\n");
    f.WriteString("no end");
    f.Close();
    f.Close();  // harmless twice
  }
  // Each "\n" became CRLF, "no end" gained nothing, and 0xB2 and 0xB0 stayed single bytes instead
  // of turning into UTF-8.
  EXPECT_EQ(TempDir::Read(file), "[HEADER]\r\nM\xB2\t1.05\r\nAngle 5\xB0\r\n\r\nno end");
}

TEST_F(TextFile, ReadStringLineEnds) {
  struct Case {
    std::string bytes, lines;
  };
  // "\x1A" is split from the "b" after it because b would be read as another hex digit. The NUL
  // case passes its length of 6, since a plain literal would stop at the NUL.
  const Case cases[] = {
      {"a\r\nb\r\n", "<a><b>"},
      {"a\nb\n", "<a><b>"},
      {"a\r\nb", "<a><b>"},      // a last line without its end
      {"\r\n\r\nx", "<><><x>"},  // empty lines are lines
      {"a\rb\r\n", "<a\rb>"},    // a lone CR is kept
      {"a\r", "<a\r>"},
      {"a\x1A"
       "b\r\nc",
       "<a>"},                                  // 0x1A ends a text file
      {std::string("a\0b\r\nc", 6), "<a><c>"},  // a NUL cuts the line short
      {"", ""},
      {"\xB5m\t\x80\n", "<\xB5m\t\x80>"},
      {std::string(10000, 'x') + "\r\ny", "<" + std::string(10000, 'x') + "><y>"},  // no length limit
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAllLines(c.bytes), c.lines) << c.bytes.size();
  // CRLF split across the internal buffer's edge.
  EXPECT_EQ(ReadAllLines(std::string(4095, 'x') + "\r\nz"), "<" + std::string(4095, 'x') + "><z>");
}

TEST_F(TextFile, AppendingAfterSeekToEndAndPositions) {
  TempDir::Write(file, "old\r\n");
  CStdioFile f;
  // modeNoTruncate makes modeCreate keep an existing file, so "old" survives and SeekToEnd has
  // something to go past.
  ASSERT_TRUE(f.Open(file.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                                       CFile::shareDenyWrite | CFile::typeText));
  f.SeekToEnd();
  f.WriteString("new\n");
  // Counts bytes after translation, before Close: 5 for "old\r\n" plus 5 for "new\r\n".
  EXPECT_EQ(f.GetPosition(), 10u);
  f.Close();
  EXPECT_EQ(TempDir::Read(file), "old\r\nnew\r\n");

  CStdioFile r(file.c_str(), CFile::modeRead | CFile::shareDenyWrite);
  std::string line;
  ASSERT_TRUE(r.ReadString(line));
  // The position follows the line handed out, not how far the file may have been read ahead: 5 of
  // 10 bytes.
  EXPECT_EQ(r.GetPosition(), 5u);
  r.SeekToBegin();
  ASSERT_TRUE(r.ReadString(line));
  EXPECT_EQ(line, "old");
}

TEST_F(TextFile, BinaryModeKeepsBytes) {
  CFile f(file.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary);
  f.Write("a\nb\x1A", 4);
  f.SeekToBegin();
  char buf[8] = {};
  // Asks for 8 bytes and gets the 4 that exist. In binary mode 0x1A does not end the file and "\n"
  // stays one byte.
  EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
  EXPECT_EQ(std::string(buf, 4), "a\nb\x1A");
  EXPECT_EQ(f.GetLength(), 4u);
  f.Close();
}

TEST_F(TextFile, FailedOpensReportTheirCause) {
  struct Case {
    std::string path;
    UINT flags;
    int cause;
  };
  // A missing folder counts as fileNotFound, just like a missing file or an empty path; opening a
  // directory gives accessDenied.
  const Case cases[] = {
      {dir.File("missing.txt"), CFile::modeRead, CFileException::fileNotFound},
      {dir.File("no/folder.txt"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
      {dir.path(), CFile::modeRead, CFileException::accessDenied},
      {"", CFile::modeRead, CFileException::fileNotFound},
  };
  for (const Case& c : cases) {
    CStdioFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e)) << c.path;
    EXPECT_EQ(e.m_cause, c.cause) << c.path;
    EXPECT_FALSE(f.IsOpen());
    try {
      // The same open through the constructor must throw with the same cause and also carry the
      // path.
      CStdioFile g(c.path.c_str(), c.flags);
      ADD_FAILURE() << "no exception for " << c.path;
    } catch (const CFileException& ex) {
      EXPECT_EQ(ex.m_cause, c.cause);
      EXPECT_EQ(ex.m_strFileName, c.path);
    }
  }
}

TEST_F(TextFile, ShareModes) {
  TempDir::Write(file, "keep");
  // modeNoTruncate keeps the content "keep" through all the cases, which the last check of this
  // test relies on.
  const UINT W = CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate;
  struct Case {
    UINT first, second;
    bool secondOpens;
  };
  // The second open is measured against what the first one denies: a reader with shareDenyWrite
  // turns a writer away, but beside a reader with shareDenyNone even an exclusive writer gets in.
  const Case cases[] = {
      {W | CFile::shareDenyWrite, W | CFile::shareDenyWrite, false},  // a second log writer
      {W | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyNone, true},
      {CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyWrite, true},
      {CFile::modeRead | CFile::shareDenyWrite, W | CFile::shareExclusive, false},
      {W | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyWrite, false},
      {CFile::modeRead | CFile::shareDenyNone, W | CFile::shareExclusive, true},
  };
  for (const Case& c : cases) {
    CFile a;
    ASSERT_TRUE(a.Open(file.c_str(), c.first));
    CFile b;
    CFileException e;
    EXPECT_EQ(b.Open(file.c_str(), c.second, &e) != FALSE, c.secondOpens)
        << std::hex << c.first << " " << c.second;
    if (!c.secondOpens) {
      EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    }
  }
  // A refused create must not empty the file that the other holds.
  CFile holder(file.c_str(), CFile::modeRead | CFile::shareDenyWrite);
  CFile creator;
  // This create would truncate, so sharing has to be checked before the file is emptied.
  EXPECT_FALSE(creator.Open(file.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
  EXPECT_EQ(TempDir::Read(file), "keep");
}

TEST_F(TextFile, WriteErrorsSurfaceAtCloseAsExceptions) {
  CStdioFile f;
  // On Linux, writes to /dev/full fail as if the disk had no space left.
  ASSERT_TRUE(f.Open("/dev/full", CFile::modeWrite | CFile::shareDenyNone));
  f.WriteString("lost\n");  // buffered
  EXPECT_THROW(f.Close(), CFileException);
  // Close throws but still gives the file up, so the second Close has nothing left to write.
  EXPECT_FALSE(f.IsOpen());
  EXPECT_NO_THROW(f.Close());

  CStdioFile g;
  ASSERT_TRUE(g.Open("/dev/full", CFile::modeWrite | CFile::shareDenyNone));
  EXPECT_THROW(g.WriteString(std::string(10000, 'x')), CFileException);  // beyond the buffer: at once
}

TEST_F(TextFile, ReadingAWriteOnlyFileThrows) {
  CStdioFile f(file.c_str(), CFile::modeCreate | CFile::modeWrite);
  std::string line;
  EXPECT_THROW(f.ReadString(line), CFileException);
  // Provokes the error again to inspect it. The message has to contain the full path, which must
  // therefore fit into msg.
  try {
    f.ReadString(line);
  } catch (const CFileException& e) {
    char msg[128];
    EXPECT_TRUE(e.GetErrorMessage(msg, sizeof msg));
    EXPECT_NE(std::string(msg).find(file), std::string::npos);
  }
}

}  // namespace

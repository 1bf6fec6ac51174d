/*
 * Checks the message box without a screen, and the code page conversion its text output relies on.
 * A box goes to the installed handler, which gets the texts and decides the answer; without one,
 * the text goes to stderr as UTF-8 and the type's default button is the answer. The handler is
 * state shared by the whole process, so the tests keep the previous one and put it back. The
 * conversion tests go both ways, through undefined bytes and malformed input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/cp1252.h"
#include "platform/win/msgbox.h"

namespace {

TEST(MessageBoxDefaults, DefaultButtonOfEachType) {
  struct Case {
    UINT type;
    int answer;
  };
  // The default button is an index into the buttons of the type. An index past the last button
  // falls back to the first, so MB_YESNO with MB_DEFBUTTON3 answers IDYES.
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_RETRYCANCEL | MB_DEFBUTTON2 | MB_ICONSTOP, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first one
      {MB_OK | MB_DEFBUTTON2, IDOK},
      {0xE, IDOK},  // unknown kind
  };
  for (const Case& c : cases)
    EXPECT_EQ(vqwin::DefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
}

TEST(MessageBoxHandler, ScriptedHandlerSeesTextsAndAnswers) {
  std::vector<std::string> seen;
  auto old =
      vqwin::SetMessageBoxHandler([&](HWND, const std::string& text, const std::string& caption, UINT type) {
        seen.push_back(caption + "|" + text + "|" + std::to_string(type));
        return IDNO;
      });
  EXPECT_EQ(MessageBox(nullptr, "M\xB2 too high", "VantriqPC", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_OK), IDNO);
  ASSERT_EQ(seen.size(), 2u);
  // The bytes reach the handler unconverted, and the type as passed: MB_YESNO (4) +
  // MB_ICONQUESTION (32) = 36. Null texts, in the next line, arrive as empty strings.
  EXPECT_EQ(seen[0], "VantriqPC|M\xB2 too high|36");
  EXPECT_EQ(seen[1], "||0");
  vqwin::SetMessageBoxHandler(old);
}

TEST(MessageBoxHandler, WithoutHandlerWritesUtf8ToStderrAndAnswersDefault) {
  auto old = vqwin::SetMessageBoxHandler(nullptr);
  testing::internal::CaptureStderr();
  const int answer = MessageBox(nullptr, "Angle 5\xB0", "VantriqPC", MB_OKCANCEL | MB_DEFBUTTON2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(err, "VantriqPC: Angle 5\xC2\xB0\n");
  vqwin::SetMessageBoxHandler(old);
}

TEST(Cp1252, EveryByteRoundTripsThroughUtf8ExceptTheUndefinedOnes) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = vqwin::Cp1252ToUtf8(one);
    // These five bytes have no character in the code page. They turn into U+FFFD, which has no
    // byte to go back to and so ends as '?'.
    const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    if (undefined) {
      EXPECT_EQ(utf8, "\xEF\xBF\xBD") << b;
      EXPECT_EQ(vqwin::Utf8ToCp1252(utf8), "?") << b;
    } else {
      EXPECT_EQ(vqwin::Utf8ToCp1252(utf8), one) << b;
    }
  }
}

TEST(Cp1252, TableEntriesThatDifferFromLatin1) {
  EXPECT_EQ(vqwin::Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(vqwin::Cp1252ToUtf8("\x96"), "\xE2\x80\x93");  // en dash
  EXPECT_EQ(vqwin::Cp1252ToUtf8("\x9F"), "\xC5\xB8");      // Y with diaeresis
  EXPECT_EQ(vqwin::Cp1252ToUtf8("M\xB2"), "M\xC2\xB2");
  // U+0080..U+009F are C1 controls, not the code page's letters.
  EXPECT_EQ(vqwin::Utf8ToCp1252("\xC2\x80"), "?");
}

TEST(Cp1252, MalformedUtf8BecomesQuestionMarks) {
  struct Case {
    std::string in, out;
  };
  // Malformed input gives one '?' for each byte that cannot be used, so a three-byte surrogate
  // gives three. A well-formed character without a byte in the code page gives a single '?',
  // however long its sequence.
  const Case cases[] = {
      {"a\xC3", "a?"},               // truncated sequence
      {"\xC3(", "?("},               // bad continuation
      {"\xC0\xB0", "??"},            // overlong
      {"\xED\xA0\x80", "???"},       // surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"\xF0\x9F\x98\x80x", "?x"},   // valid, but no byte in the code page
      {"\xE2\x80\x9Ex", "\x84x"},
  };
  for (const Case& c : cases) EXPECT_EQ(vqwin::Utf8ToCp1252(c.in), c.out);
}

}  // namespace

// The server's line discipline on a scripted port: reading one command out of the chunks
// the port delivers, sending one reply line, the mode text, opening, the loop and the stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VQSystem.h"
#include "platform/win/sync.h"
#include "tests/remote/harness.h"

namespace {

using vqtest::MessageBoxes;
using vqtest::ScriptedPort;
using vqtest::ScriptedServer;

// The answer is the size of the last read, not the length of the command: "x", "h", "\r" gives 1.
// It is 0 when nothing came or only line ends, even though the text may then hold those line ends,
// so callers must go by the answer.
TEST(ReadCommand, ChunksGiveOneCommand) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string text;
    int answer;
  };
  const std::string a300(300, 'a');
  const std::string b200(200, 'b');
  // Two literals need care. "\x7f" is split from "ab" because a and b are hex digits and would
  // extend the escape. The strings with explicit lengths keep their exact bytes, where a plain
  // literal would end at the first zero byte.
  const Case cases[] = {
      {"one read", {"xh\r"}, "xh", 3},
      {"three reads, the lone CR stays", {"x", "h", "\r"}, "xh", 1},
      {"text after the first CR is dropped", {"ab\rcd\r"}, "ab", 6},
      {"a line feed left over", {"\nxh\r"}, "xh", 4},
      {"only a line feed", {"\n"}, "\n", 0},
      {"only CR and LF", {"\r\n"}, "\r\n", 0},
      {"backspaces edit", {"xq\b\bh\r"}, "h", 6},
      {"a backspace first stays", {"x\b\bh\r"}, "\bh", 5},
      {"leading bytes dropped only while empty", {"x", "\bh\r"}, "h", 3},
      {"a CR in the next read ends the command", {"ptdist:1", "\r5\r"}, "ptdist:1", 3},
      {"leading binary",
       {std::string("\x01\xff\x7f"
                    "ab\r",
                    6)},
       "ab",
       6},
      {"cap of 255 bytes", {a300 + "\r"}, std::string(255, 'a'), 301},
      {"cap over reads",
       {std::string(200, 'a'), b200, "\r"},
       std::string(200, 'a') + std::string(55, 'b'),
       1},
      {"binary inside is kept", {std::string("a\0b\x80\r", 5)}, std::string("a\0b\x80", 4), 5},
      {"nothing waiting", {}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VQSystem sys;
    ScriptedServer server(&sys);
    ASSERT_EQ(0, server.opened);
    for (const std::string& chunk : c.chunks) server.port->Add(chunk);
    // Starts with old text so that the empty case shows the string is overwritten and not left
    // alone.
    std::string text = "old";
    EXPECT_EQ(c.answer, server.io.ReadCommand(text));
    EXPECT_EQ(c.text, text);
    // Also holds for "ab\rcd\r": what follows the first carriage return is consumed with it and
    // cannot turn up as the next command.
    EXPECT_TRUE(server.port->Drained());
  }
}

TEST(ReadCommand, StopWhileWaitingForTheCarriageReturn) {
  VQSystem sys;
  ScriptedServer server(&sys);
  server.port->Add("x\bh");
  // The wait for the missing carriage return finds the port empty and calls this hook, which is
  // what ends the read. The answer is still 3, so a caller has to check the stop flag before using
  // the text.
  server.port->onIdle = [&] { server.io.RequestStop(); };
  std::string text;
  EXPECT_EQ(3, server.io.ReadCommand(text));
  EXPECT_EQ("x\bh", text);  // left as collected: no editing, and the loop does not interpret it
  EXPECT_TRUE(server.io.IsStopped());
}

// The box is recorded and answered by MessageBoxes, so nothing waits for a user. The answer -1
// keeps a missing port apart from 0, which means no command.
TEST(ReadCommand, WithoutAPortSaysSo) {
  MessageBoxes boxes;
  VQRS232CommIO io;
  std::string text;
  EXPECT_EQ(-1, io.ReadCommand(text));
  EXPECT_EQ(1u, boxes.Count("Comm Port NOT Open"));
}

TEST(SendReply, LineEndsAndNoFocus) {
  struct Case {
    int needsFocus, focusValid, crOnly;
    std::string sent;
  };
  // focusValid matters only when needsFocus is set. NO FOCUS replaces the text and ends in "\n\r"
  // even if crOnly asks for a lone carriage return.
  const Case cases[] = {
      {0, 0, 0, "abc\n\r"}, {0, 0, 1, "abc\r"},        {1, 1, 0, "abc\n\r"},
      {1, 1, 1, "abc\r"},   {1, 0, 1, "NO FOCUS\n\r"}, {1, 0, 0, "NO FOCUS\n\r"},
  };
  VQSystem sys;
  ScriptedServer server(&sys);
  for (const Case& c : cases) {
    // Set anew each round, since the call before has already added a line end or replaced the
    // text.
    std::string reply = "abc";
    EXPECT_EQ(0, server.io.SendReply(reply, c.needsFocus, c.focusValid, c.crOnly));
    EXPECT_EQ(c.sent, reply);  // changed in place
    EXPECT_EQ(c.sent, server.port->TakeOutput());
  }
  // Refusing for want of focus results is a normal reply and does not end the session.
  EXPECT_FALSE(server.io.IsStopped());
}

TEST(SendReply, FailedOrShortWriteStopsTheSession) {
  VQSystem sys;
  {
    ScriptedServer server(&sys);
    // Zero makes the very next write fail. The text on standard output is what tells this case
    // from the short write below, which stops the session without a message.
    server.port->writesBeforeFailure = 0;
    std::string reply = "id";
    testing::internal::CaptureStdout();
    server.io.SendReply(reply, 0, 0, 0);
    EXPECT_EQ("Error writing to comm port\n", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(server.io.IsStopped());
  }
  {
    ScriptedServer server(&sys);
    server.port->writesBeforeShort = 0;
    std::string reply = "id";
    testing::internal::CaptureStdout();
    server.io.SendReply(reply, 0, 0, 0);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(server.io.IsStopped());
    // The full reply "id\n\r" is four bytes and the port took three, so the final carriage return
    // is missing.
    EXPECT_EQ("id\n", server.port->TakeOutput());
    // A stopped session writes nothing more.
    reply = "la";
    server.io.SendReply(reply, 0, 0, 0);
    // The port would still have accepted "la\n", so the empty output comes from the stop flag and
    // not from the port.
    EXPECT_EQ("", server.port->TakeOutput());
  }
}

// Parity 1 to 4 gives o, e, m and s; 0 and numbers past 4, here 5 and 9, give n. The arguments
// follow the order of the text, whereas the harness passes OpenPort 1, 8, 5 for the same n,8,1.
TEST(ModeText, ParityLetterAndOrder) {
  EXPECT_EQ("9600,n,8,1", VQRS232CommIO::ModeText(9600, 5, 8, 1));
  EXPECT_EQ("9600,n,8,1", VQRS232CommIO::ModeText(9600, 0, 8, 1));
  EXPECT_EQ("9600,n,8,1", VQRS232CommIO::ModeText(9600, 9, 8, 1));
  EXPECT_EQ("2400,o,8,1", VQRS232CommIO::ModeText(2400, 1, 8, 1));
  EXPECT_EQ("115200,e,7,2", VQRS232CommIO::ModeText(115200, 2, 7, 2));
  EXPECT_EQ("38400,m,7,1", VQRS232CommIO::ModeText(38400, 3, 7, 1));
  EXPECT_EQ("57600,s,8,2", VQRS232CommIO::ModeText(57600, 4, 8, 2));
}

TEST(OpenPort, ConfiguresThePort) {
  VQSystem sys;
  auto port = std::make_shared<ScriptedPort>();
  ScriptedServer server(&sys, port);
  ASSERT_EQ(0, server.opened);
  EXPECT_FALSE(server.io.IsStopped());
  EXPECT_EQ(9600u, port->state.BaudRate);
  EXPECT_EQ(8, port->state.ByteSize);
  EXPECT_EQ(NOPARITY, port->state.Parity);
  EXPECT_EQ(ONESTOPBIT, port->state.StopBits);
  EXPECT_EQ(1u, port->state.fErrorChar);
  EXPECT_EQ('?', port->state.ErrorChar);
  EXPECT_EQ(1, port->timeoutsSet);
  // The interval timeout ends a read once the line is quiet for 10 ms after a byte. The total
  // limit grows with the request: for 100 bytes it is 5 * 100 + 1000 = 1500 ms.
  EXPECT_EQ(10u, port->timeouts.ReadIntervalTimeout);
  EXPECT_EQ(5u, port->timeouts.ReadTotalTimeoutMultiplier);
  EXPECT_EQ(1000u, port->timeouts.ReadTotalTimeoutConstant);
  EXPECT_EQ(5u, port->timeouts.WriteTotalTimeoutMultiplier);
  EXPECT_EQ(1000u, port->timeouts.WriteTotalTimeoutConstant);
  EXPECT_EQ(256u, port->inQueue);
  EXPECT_EQ(256u, port->outQueue);
  EXPECT_EQ(EV_RXFLAG, port->mask);
  // Both buffers are cleared in a single call; two separate calls would be recorded as "r|t".
  EXPECT_EQ("rt", port->purges);
}

TEST(OpenPort, KeepsTheDriversTimeoutsWithoutIntervalTimeouts) {
  VQSystem sys;
  auto port = std::make_shared<ScriptedPort>();
  port->capabilities = PCF_TOTALTIMEOUTS;
  ScriptedServer server(&sys, port);
  EXPECT_EQ(0, server.opened);
  // A driver without interval timeouts is accepted as it is: the open succeeds and SetTimeouts is
  // not called.
  EXPECT_EQ(0, port->timeoutsSet);
}

// A failed open must signal the end event itself, because no loop will run to do it and Stop would
// otherwise have nothing to end its wait.
TEST(OpenPort, FailuresSetTheStopFlagAndSignalTheEnd) {
  VQSystem sys;
  struct Case {
    const char* name;
    bool failState;
    WORD packetLength;
  };
  for (const Case& c : {Case{"state", true, sizeof(COMMPROP)}, Case{"no properties", false, 0}}) {
    SCOPED_TRACE(c.name);
    auto port = std::make_shared<ScriptedPort>();
    port->failState = c.failState;
    port->packetLength = c.packetLength;
    ScriptedServer server(&sys, port);
    EXPECT_EQ(-1, server.opened);
    EXPECT_TRUE(server.io.IsStopped());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server.io.GetEndEvent(), 0));
    EXPECT_EQ(0, server.io.Stop());  // returns at once and closes the port
    EXPECT_EQ(nullptr, server.io.GetPort());
    EXPECT_TRUE(port->closed);
  }
  // No such port.
  VQRS232CommIO io;
  // The servers above are gone and have put the normal opener back, so this name goes to it and
  // not to a scripted port. With no port object to keep, Stop still has to return 0.
  EXPECT_EQ(-1, io.OpenPort("COMX", 9600, 1, 8, 5));
  EXPECT_EQ(nullptr, io.GetPort());
  EXPECT_EQ(0, io.Stop());
}

// The server opens its port in its constructor, so the box handler and its answer must be in place
// before each server is built.
TEST(OpenPort, AsksWhileTheLineHoldsForDsr) {
  MessageBoxes boxes;
  const std::string prompt = "Host not responding.\nPlease check serial cable connection.";
  VQSystem sys;
  {
    // Cancel goes on serving.
    auto port = std::make_shared<ScriptedPort>();
    port->dsrHold = true;
    boxes.Answer([](const std::string&) { return IDCANCEL; });
    ScriptedServer server(&sys, port);
    EXPECT_EQ(0, server.opened);
    EXPECT_FALSE(server.io.IsStopped());
    EXPECT_EQ(1u, boxes.Count(prompt));
    // The mask strips icon and default button flags, leaving the set of buttons to compare.
    EXPECT_EQ(MB_RETRYCANCEL, boxes.Boxes().back().type & MB_TYPEMASK);
  }
  {
    // Retry looks again; the line no longer holds.
    auto port = std::make_shared<ScriptedPort>();
    port->dsrHold = true;
    boxes.Answer([&](const std::string&) {
      port->dsrHold = false;
      return IDRETRY;
    });
    ScriptedServer server(&sys, port);
    EXPECT_EQ(0, server.opened);
    // The count runs over both blocks: one box from the cancelled open and one here. A third would
    // mean that the line was still seen as holding after the retry.
    EXPECT_EQ(2u, boxes.Count(prompt));
  }
}

TEST(Run, ServesUntilStoppedThenSignalsTheEnd) {
  VQSystem sys;
  ScriptedServer server(&sys);
  server.port->Add("id\r");
  server.port->Add("\n");
  server.port->Add("  ID\r");
  int idle = 0;
  server.port->onIdle = [&] {
    // onIdle is called only once the three chunks are used up, so the stop cannot cut off a
    // command. Two empty waits pass first, which shows that the loop keeps serving when nothing
    // comes.
    if (++idle == 3) server.io.RequestStop();
  };
  EXPECT_EQ(0, server.io.Run());  // the last read found nothing
  // Three chunks give two replies, since the lone line feed is not a command.
  EXPECT_EQ("Vantriq PC(tm)\n\rVantriq PC(tm)\n\r", server.port->TakeOutput());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server.io.GetEndEvent(), 0));
  // Run has already signalled the end, so Stop does not block here although both run on the same
  // thread.
  EXPECT_EQ(0, server.io.Stop());
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(server.io.GetEndEvent(), 0));  // reset for the next session
  EXPECT_TRUE(server.port->closed);
  EXPECT_EQ(1, server.port->flushes);
}

}  // namespace

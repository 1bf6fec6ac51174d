#include "core/VQMessage.h"

#include <atomic>
#include <mutex>

#include "core/VQSettingsHelpers.h"
#include "platform/win/messaging.h"
#include "platform/win/msgbox.h"
#include "platform/win/resource.h"
#include "platform/win/timefmt.h"

namespace {

// One logging mask, read from the registry at the first call and again for as long as
// the read fails. Every thread would read the same value, so the race is harmless; the
// atomics keep it defined.
struct LoggingMask {
  std::atomic<unsigned> mask{0};
  std::atomic<bool> loaded{false};

  unsigned Get() {
    if (!loaded.load()) {
      DWORD v = 0;
      if (ReadLogOptions(v)) {
        mask.store(v);
        loaded.store(true);
      }
    }
    return mask.load();
  }
  void Reset() {
    loaded.store(false);
    mask.store(0);
  }
};

LoggingMask g_messageMask;  // ShowMessage's copy
LoggingMask g_textMask;     // ShowMessageText's copy

// Guards the log pointer and serialises its lines (recursive: WriteLine locks too).
std::recursive_mutex& LogMutex() {
  static auto* m = new std::recursive_mutex;
  return *m;
}
VQLogFile* g_log = nullptr;

int Show(const std::string& text, unsigned type) {
  return MessageBox(GetMainWindowHandle(), text.c_str(), vqwin::AppTitle().c_str(), type);
}

void Log(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  if (g_log) g_log->WriteLine(text);
}

}  // namespace

int ShowMessage(unsigned stringId, unsigned type, unsigned, unsigned flags) {
  const unsigned mask = g_messageMask.Get();
  int result = 0;
  if (flags & VQMSG_SHOW) result = Show(vqwin::LoadResourceString(stringId), type);
  if ((flags & VQMSG_LOG) && (flags & mask) != 0) Log(vqwin::LoadResourceString(stringId));
  return result;
}

int ShowMessageText(const std::string& text, unsigned type, unsigned, unsigned flags) {
  const unsigned mask = g_textMask.Get();
  int result = 0;
  if (flags & VQMSG_SHOW) result = Show(text, type);
  if ((flags & VQMSG_LOG) && (flags & mask) != 0) Log(text);
  return result;
}

void ResetLoggingMasks() {
  g_messageMask.Reset();
  g_textMask.Reset();
}

void VQLogFile::WriteLine(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  try {
    const std::string line = CTime::GetCurrentTime().Format("%H:%M:%S -- %d %b, %Y -- ") + text + "\n";
    SeekToEnd();
    WriteString(line);
  } catch (const CFileException&) {
    // The log's write errors are not reported.
  }
}

void OpenLogFile() {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  if (g_log) return;
  std::string folder;
  if (!ReadLogPath(folder) || folder.empty()) GetProgramDirectory(folder);
  // A final separator is added once, whether or not the setting ends with one.
  if (!folder.empty() && folder.back() == '\\') folder.back() = '/';
  if (folder.empty() || folder.back() != '/') folder += '/';
  auto* log = new VQLogFile;
  if (!log->Open((folder + "VQLog.log").c_str(), CFile::modeCreate | CFile::modeNoTruncate |
                                                     CFile::modeWrite | CFile::shareDenyWrite |
                                                     CFile::typeText)) {
    delete log;
    return;
  }
  g_log = log;
}

void CloseLogFile() {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  if (!g_log) return;
  try {
    g_log->Close();
  } catch (const CFileException&) {
    // Not reported, as every other write error of the log.
  }
  delete g_log;
  g_log = nullptr;
}

VQLogFile* GetLogFile() {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  return g_log;
}

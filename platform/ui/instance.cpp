/*
 * Lets one process of a user hold a named event and receive broadcasts from the others.
 * CreateSessionEvent takes a file lock, and the process that gets it also listens on a socket of
 * the same name. SendMessageTimeout with HWND_BROADCAST writes one text line to each socket in the
 * session folder and waits for a line back; on the holder's side Serve turns the line into a
 * SendMessage to the main window. The lock decides who is first, and the socket only carries
 * messages.
 */
#include "platform/ui/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringList>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ui/app.h"
#include "platform/ui/uicore.h"
#include "platform/ui/wnd.h"
#include "platform/win/handles.h"
#include "platform/win/messaging.h"

namespace {

constexpr char kPrefix[] = "vq-";
// Room enough for the longest valid line: a name of 64, two numbers of up to 20 characters, two
// spaces and the line end make 107.
constexpr int kMaxLine = 200;

std::string LockPath(const std::string& name) { return vqui::SessionFolder() + kPrefix + name + ".lock"; }
std::string SocketPath(const std::string& name) { return vqui::SessionFolder() + kPrefix + name + ".sock"; }

// The name becomes part of a file name, so a slash or a dot is refused and the path stays inside
// the session folder.
bool SafeName(const char* name) {
  if (!name || !*name || std::strlen(name) > 64) return false;
  for (const char* p = name; *p; ++p)
    if (!(std::isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-')) return false;
  return true;
}

// One broadcast on the wire: "<message name> <wParam> <lParam>\n"; the answer "<result>\n".
bool ParseLine(const QByteArray& line, std::string& name, WPARAM& wParam, LPARAM& lParam) {
  // split keeps empty parts, so a doubled space gives four parts and the line is refused.
  const QList<QByteArray> parts = line.trimmed().split(' ');
  if (parts.size() != 3 || parts[0].isEmpty() || parts[0].size() > 64) return false;
  for (char c : parts[0])
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  bool okW = false, okL = false;
  // wParam travels unsigned and lParam signed, as SendMessageTimeout writes them; an lParam of -1
  // arrives as -1.
  const qulonglong w = parts[1].toULongLong(&okW);
  const qlonglong l = parts[2].toLongLong(&okL);
  if (!okW || !okL) return false;
  name = parts[0].toStdString();
  wParam = static_cast<WPARAM>(w);
  lParam = static_cast<LPARAM>(l);
  return true;
}

// Hands a broadcast that arrived on the holder's socket to the main window.
void Serve(QLocalSocket* socket) {
  // A line may arrive in pieces, so the bytes are gathered in a buffer that lives as long as the
  // connected handler.
  auto buffer = std::make_shared<QByteArray>();
  QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
    buffer->append(socket->readAll());
    if (buffer->size() > kMaxLine) {
      socket->abort();
      return;
    }
    const int end = buffer->indexOf('\n');
    if (end < 0) return;
    std::string name;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Stays 0 for a line that does not parse or when there is no main window; the sender still
    // gets its answer line.
    LRESULT answer = 0;
    if (ParseLine(buffer->left(end), name, wParam, lParam)) {
      const UINT message = RegisterWindowMessage(name.c_str());
      CWnd* main = AfxGetMainWnd();
      if (message && main && main->m_hWnd) answer = main->SendMessage(message, wParam, lParam);
    }
    buffer->clear();
    // SendMessage may take long, and the sender may have given up and closed the connection by
    // then.
    if (socket->state() == QLocalSocket::ConnectedState) {
      socket->write(QByteArray::number(static_cast<qlonglong>(answer)) + '\n');
      socket->flush();
      socket->disconnectFromServer();
    }
  });
  QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

// Owns the lock and the listening socket. With a lockFd of -1 it holds neither, which is what a
// later process gets.
class SessionEvent : public vqwin::KernelObject {
 public:
  SessionEvent(int lockFd, std::string name) : m_lockFd(lockFd), m_name(std::move(name)) {
    if (m_lockFd < 0) return;
    const QString path = QString::fromStdString(SocketPath(m_name));
    // Only the holder of the lock comes here, so the socket file cannot belong to a running holder
    // of this name.
    QLocalServer::removeServer(path);  // left behind by an instance that was killed
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer* server = m_server.get();
    if (server->listen(path)) {
      QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* s = server->nextPendingConnection()) Serve(s);
      });
    }
  }
  ~SessionEvent() override { Release(); }
  void OnClose() override { Release(); }

 private:
  // Runs on closing and again on destruction; the cleared members make the second run do nothing.
  // The server closes before the lock ends, so that the next holder's new socket file is not the
  // one taken away.
  void Release() {
    if (m_server) {
      m_server->close();
      m_server.reset();
    }
    if (m_lockFd >= 0) {
      ::close(m_lockFd);  // ends the lock
      m_lockFd = -1;
    }
  }
  int m_lockFd;
  std::string m_name;
  std::unique_ptr<QLocalServer> m_server;
};

// Sends the broadcast to one holder; answers whether it answered in time.
bool SendTo(const QString& path, const QByteArray& line, UINT timeoutMs, LRESULT& answer) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(500)) return false;
  socket.write(line);
  if (!socket.waitForBytesWritten(500)) return false;
  QByteArray reply;
  // The time-out applies to each wait, so an answer that comes in pieces may take longer in total.
  while (!reply.contains('\n') && socket.waitForReadyRead(static_cast<int>(timeoutMs))) {
    reply += socket.readAll();
    if (reply.size() > kMaxLine) return false;
  }
  // The holder may take longer than the time-out: the message stays queued for it.
  if (!reply.contains('\n')) return false;
  bool ok = false;
  answer = static_cast<LRESULT>(reply.left(reply.indexOf('\n')).trimmed().toLongLong(&ok));
  return ok;
}

}  // namespace

namespace vqui {

std::string SessionFolder() {
  std::string folder;
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
    folder = std::string(x) + "/VantriqPC/";
  } else {
    folder = "/tmp/VantriqPC-" + std::to_string(::getuid()) + "/";
  }
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

}  // namespace vqui

HANDLE CreateSessionEvent(LPCSTR name) {
  if (!SafeName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string folder = vqui::SessionFolder();
  struct stat st {};
  // lstat does not follow links, so a link under this name is refused, as is a folder of another
  // user. This also catches a mkdir that failed in SessionFolder.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // O_CLOEXEC keeps the descriptor from programs started later, which would otherwise hold the
  // lock after this process ends.
  const int fd = ::open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Does not wait. The lock belongs to the opened file, so a second call in the same process also
  // finds it taken.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    HANDLE h = vqwin::RegisterHandle(std::make_shared<SessionEvent>(-1, name));
    // Set after the handle is made, so that nothing on the way replaces it.
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  HANDLE h = vqwin::RegisterHandle(std::make_shared<SessionEvent>(fd, name));
  SetLastError(ERROR_SUCCESS);
  return h;
}

LRESULT SendMessageTimeout(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                           DWORD_PTR* pResult) {
  if (hWnd != HWND_BROADCAST) {
    // A direct send waits until the window has handled the message; the time-out has no part in
    // it.
    const LRESULT r = ::SendMessage(hWnd, message, wParam, lParam);
    if (pResult) *pResult = static_cast<DWORD_PTR>(r);
    return 1;
  }
  std::string name;
  // The name is sent instead of the number, and the receiver registers it to get its own number. A
  // message without a registered name reaches nobody.
  if (!vqui::RegisteredMessageName(message, name)) return 0;
  const QByteArray line = QByteArray::fromStdString(name) + ' ' +
                          QByteArray::number(static_cast<qulonglong>(wParam)) + ' ' +
                          QByteArray::number(static_cast<qlonglong>(lParam)) + '\n';
  const QDir folder(QString::fromStdString(vqui::SessionFolder()));
  // Qt lists sockets among the system files, so QDir::System is needed to find them.
  const QStringList sockets =
      folder.entryList(QStringList() << QString(kPrefix) + "*.sock", QDir::System | QDir::Files);
  LRESULT answered = 0;
  for (const QString& s : sockets) {
    LRESULT answer = 0;
    if (SendTo(folder.filePath(s), line, timeoutMs, answer)) {
      answered = 1;
      if (pResult) *pResult = static_cast<DWORD_PTR>(answer);
    }
  }
  return answered;
}

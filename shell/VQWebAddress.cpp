/*
 * Hands an address to the shell only after IsWebAddress has accepted its characters, scheme and
 * remainder.
 */
#include "shell/VQWebAddress.h"

#include "platform/ui/winmsg.h"
#include "platform/win/shellexec.h"

int IsWebAddress(const std::string& address) {
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7F) return 0;
  const std::string scheme = vqwin::AddressScheme(address.c_str());
  // For "mailto:" the scheme and colon are the whole text, so the rest is empty and the address is
  // refused.
  const std::string rest =
      address.substr(scheme.size() + 1 < address.size() ? scheme.size() + 1 : address.size());
  if (scheme == "http" || scheme == "https")
    return rest.size() > 2 && rest.compare(0, 2, "//") == 0 && rest[2] != '/' ? 1 : 0;
  if (scheme == "mailto") return rest.empty() ? 0 : 1;
  return 0;
}

int OpenWebAddress(const std::string& address) {
  if (!IsWebAddress(address)) return 0;
  const auto answer = reinterpret_cast<intptr_t>(
      ShellExecute(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute reports success with a value above 32.
  return answer > 32 ? 1 : 0;
}

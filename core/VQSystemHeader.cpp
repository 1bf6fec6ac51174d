// The [HEADER] block that every data file begins with.
#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "platform/win/crt.h"
#include "platform/win/textfile.h"
#include "platform/win/timefmt.h"

namespace {

// A name or serial number comes from the head's memory or the user: a CR, LF or TAB in
// it would add a line or a field to the file.
std::string OneField(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return text;
}

}  // namespace

int VQSystem::WriteHeader(CStdioFile& file) const {
  using vqwin::FormatC;
  file.WriteString("[HEADER]\n");
  file.WriteString("Timestamp\t" + CTime::GetCurrentTime().Format("%m/%d/%Y %H:%M:%S") + "\n");
  file.WriteString(std::string("Software Revision ") + VQ_SOFTWARE_REVISION + "\thwlink Revision " +
                   OneField(LiveLibraryVersion()) + "\n");
  file.WriteString("Head S/N\t" + OneField(m_head.serial) + "\n");
  file.WriteString("Lens Name\t" + OneField(m_lens.name) + "\n");
  file.WriteString(std::string("Lens Type\t") + (IsSingletLens() ? "Singlet" : "Doublet") + "\n");
  file.WriteString("Lens S/N\t" + OneField(m_lens.serial) + "\n");
  file.WriteString(
      FormatC("Det Lambda Limits\t%5.1f\t%5.1f\n", m_detector.minWavelength, m_detector.maxWavelength));
  std::string text;  // info text 7 leaves an unknown detector type's text as it is
  GetInfoText(7, text);
  file.WriteString("Det Type\t" + text + "\n");
  file.WriteString("Det S/N\t" + OneField(m_detector.serial) + "\n");
  GetInfoText(9, text);
  file.WriteString("Wavelength\t" + text + "\n");
  GetInfoText(15, text);
  file.WriteString("FocalLength\t" + text + "\n");
  GetInfoText(10, text);
  file.WriteString("Clip Level Low\t" + text + "\n");
  GetInfoText(11, text);
  file.WriteString("Clip Level High\t" + text + "\n");
  file.WriteString(std::string("Sp.Wts.\t") + (m_specialWeights > 0 ? "On" : "Off") + "\n");
  return 0;
}

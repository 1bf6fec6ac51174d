// Where tests leave what a person may want to look at afterwards (screenshots, PDF pages,
// data files): <build folder>/artefacts/, one file per test and case.
#pragma once

#include <string>

namespace vqtest {

// The artefacts folder, created when missing; it ends with '/'.
std::string ArtefactsDir();

// <artefacts>/<test>-<caseName>.<ext>; characters that do not belong in a file name become '_'.
std::string ArtefactPath(const std::string& test, const std::string& caseName, const std::string& ext);

}  // namespace vqtest

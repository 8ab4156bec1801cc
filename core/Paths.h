// Where the documents folder of the device is, for the balance-table files that
// override the built-in tables.
#pragma once
#include <string>
#include <string_view>

enum class Platform { IPhone, Android, Other };

// The full path of `filename` in the documents folder:
// - IPhone: `dataPath` without its last five characters ("/Data"), cut before its last
//   "/", then "Documents";
// - Android: `persistentDataPath` cut before its last "/" (the folder holding it);
// - Other: `dataPath` itself;
// and `filename` joined to that folder with `separator`.
// Short or odd paths never fail: a path of fewer than five characters counts as
// empty; with no "/" left to cut at there is no folder, and the file name (iPhone:
// "Documents" and the file name) comes back relative; a cut at a leading "/" keeps
// "/" (the root); no separator is doubled when the folder already ends with one.
[[nodiscard]] std::string pathForDocumentsFile(Platform platform, std::string_view dataPath,
                                               std::string_view persistentDataPath,
                                               std::string_view filename, char separator);

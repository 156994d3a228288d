#ifndef XML2GDT_APP_QUOTED_H_
#define XML2GDT_APP_QUOTED_H_

#include <string>

/// `text` in double quotes, as the lines of a run, --check and --watch name
/// a path or a model.
inline std::string quoted(const std::string& text) { return "\"" + text + "\""; }

#endif  // XML2GDT_APP_QUOTED_H_

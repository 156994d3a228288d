#ifndef XML2GDT_APP_HISTORY_ROW_H_
#define XML2GDT_APP_HISTORY_ROW_H_

#include <optional>
#include <string>

#include "app/record.h"
#include "history/history.h"

// The history's row of a conversion: what the history file keeps of an
// examination, and its text in a journal that still owes it.

/// The row of the examination `input` (its export loaded), whose identity
/// is `identity` and whose export is named `exportName`: the request's
/// patient number, the examination's time, the device's model and serial
/// number, and per quantity of the 6310 record's tests that the device
/// measured, its text as the device wrote it (UTF-8) with its number. None
/// when the request gives no patient number or the examination has no time:
/// such an examination is not kept. So that a row stays small enough for a
/// journal, a value's text longer than kMaxHistoryText is not kept, and the
/// model and serial number are cut to that length. The report's name is the
/// hand-off's to add, once it has chosen one.
/// The longest text of a row's value, model or serial number, in bytes.
const size_t kMaxHistoryText = 1000;

std::optional<HistoryExamination> historyRowOf(const RecordInput& input,
                                               const std::string& identity,
                                               const std::string& exportName);

/// A value under the test identifier `test` with the text `text`, and its
/// number when the text is a plain decimal number (decimalNumberOf; a ','
/// is the decimal point too).
HistoryValue historyValueOf(const std::string& test, const std::string& text);

/// `row` as one line of text without line end, for a journal: every field
/// as "<length>:<bytes>", separated by blanks. The numbers are not written:
/// they follow from the texts.
std::string historyEntryText(const HistoryExamination& row);

/// The row that historyEntryText wrote as `text`; false when `text` is no
/// such row.
bool historyEntryOf(const std::string& text, HistoryExamination* row);

#endif  // XML2GDT_APP_HISTORY_ROW_H_

/*
 * Sorts request lines by their field identifier into the members of a GdtRequest, where a later
 * line of a field replaces the earlier content, and copies the patient lines whole.
 */
#include "gdt/request.h"

GdtRequest parseRequest(const std::vector<std::string>& lines) {
  GdtRequest request;
  for (const std::string& line : lines) {
    // Three digits of length (not checked), four of field identifier.
    if (line.size() < 7) continue;
    // A line of exactly seven characters passes and has empty content.
    const std::string field = line.substr(3, 4);
    if (field == "8315") request.receiverId = line.substr(7);
    if (field == "8316") request.senderId = line.substr(7);
    if (field == "9206") request.characterSet = line.substr(7);
    if (field == "9218") request.hasGdtVersion = true;
    // Stays null for 3105 and 3110, which are copied but have no member.
    std::string* member = nullptr;
    if (field == "9218")
      member = &request.gdtVersion;
    else if (field == "3000")
      member = &request.patientNumber;
    else if (field == "3101")
      member = &request.lastName;
    else if (field == "3102")
      member = &request.firstName;
    else if (field == "3103")
      member = &request.birthDate;
    else if (field != "3105" && field != "3110")
      continue;
    if (member) *member = line.substr(7);
    request.patientLines += line + "\r\n";
  }
  // Decided after the loop, since a later empty 3000 line clears the number.
  request.hasPatientNumber = !request.patientNumber.empty();
  return request;
}

#pragma once
#include <string>

// The README's list of settings, made from the settings table, so the two
// cannot drift apart. `tools/settings_doc` writes it into the README; a test
// fails while the README holds another.

// The generated part: a Markdown table of every key with its default, range,
// file form, the stages that read it and what it is.
std::string SettingsReadmeSection();
// `readme` with the text between the section's two marker lines replaced by
// SettingsReadmeSection(); empty when a marker is missing.
std::string WithSettingsReadmeSection(const std::string& readme);
// The text between the markers, or empty when a marker is missing.
std::string SettingsReadmeSectionOf(const std::string& readme);

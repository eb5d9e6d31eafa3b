/*
 * help_catalogue_table.h: the constant data behind help_catalogue.h, for the lookup and tests.
 */
#ifndef ENGINE_COMMANDS_HELP_CATALOGUE_TABLE_H
#define ENGINE_COMMANDS_HELP_CATALOGUE_TABLE_H

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/commands/help_catalogue.h"

/* The text of command rows `first_row` to `last_row` (two rows share a text), or of the general
 * help when both are 0. In row order. */
struct HelpText {
  int32_t first_row;
  int32_t last_row;
  const char *layout;
};

/* A paragraph that two texts share, named in their layouts as {NAME}. */
struct SharedHelpParagraph {
  std::string_view name;
  const char *layout;
};

std::span<const HelpText> helpTexts();
std::span<const SharedHelpParagraph> sharedHelpParagraphs();
std::span<const std::string_view> helpParameterDescriptions();  // index 1 at [0]
std::string_view hurdleSetDescription();

#endif

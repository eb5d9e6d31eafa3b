// The values an engine message shows, read from the state record and the compiled model's name
// tables: the message routine hands this to the catalogue's composer (message_catalogue.h).
// Nothing here changes the state; a name number outside its table gives an empty name.
#ifndef ENGINE_CORE_MESSAGE_VALUES_H
#define ENGINE_CORE_MESSAGE_VALUES_H

#include <string>
#include <string_view>

#include "engine/core/message_catalogue.h"
#include "engine/core/tpotype.h"

class StateMessageValues final : public MessageValues {
 public:
  // work may be null while no work memory is attached: every name is then empty.
  StateMessageValues(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}

  int32_t integer(int k) const override;
  double real(int k) const override;
  std::string_view text() const override;
  std::string_view text2() const override;
  std::string variableName(int32_t number) const override;
  std::string rowName(int32_t number) const override;
  std::string setName(int32_t number) const override;
  std::string declaredRowName(int32_t number) const override;
  std::string setLabel(int32_t number) const override;
  std::string attributeName(int32_t number) const override;
  int32_t attributeStart(int32_t set) const override;
  std::string dataName(int32_t number) const override;
  int32_t statementLine() const override;
  int32_t modelLineCount() const override;
  int32_t lineWidth() const override;
  std::string_view commandLine() const override;
  int32_t truncatedNumberCount() const override;
  MessageParameterRange parameterRange(int32_t index) const override;
  int32_t nonUniqueRootCount() const override;
  MessageRootPair nonUniqueRootPair(int32_t k) const override;

 private:
  // Entry `number` of a block of 64-character names holding `count` entries, without its
  // trailing blanks.
  std::string tableName(int32_t block, int32_t count, int32_t number) const;
  int32_t blockInt(int32_t block, int32_t index) const;

  WORKAREA *work_;
  TPOTYPE *tpo_;
};

#endif

// Scanner: the flex-generated tokenizer of one input line or one imported file.
#pragma once

#if !defined(yyFlexLexerOnce)
#include <FlexLexer.h>
#endif

#include <istream>
#include <memory>
#include <ostream>
#include <vector>

#include "frontend/grammar.tab.hh"
#include "model/Value.h"

namespace Morvel {

/// The column of the next character on the current line, counted from 0.
extern int colnum;
/// Every Value the scanner created for a token and no grammar action has taken (token_value
/// takes an argument's value off the list); the parser frees them after each parse.
extern std::vector<std::unique_ptr<Value>> toDelete;
/// The text of the string literal being read.
extern std::string strbuf;

class Scanner : public yyFlexLexer {
  public:
    Scanner(std::istream* in, std::ostream* out);

    /// The next token's code (0 at end of input); fills its Value and location.
    int yylex(LineParser::semantic_type* value, LineParser::location_type* location);
    // The base's overloads stay visible beside this one instead of being hidden by it.
    using yyFlexLexer::yylex;

  private:
    // Records the location of the text just matched and advances the column.
    void record_location(LineParser::location_type* location);
    // Makes a token Value owned by toDelete and returns it (borrowed).
    Value* make_value(Value* value);

    unsigned line_ = 1;
    location last_location_;
};

/// The parser's token source.
int yylex(LineParser::semantic_type* value, LineParser::location_type* location, Scanner& scanner);

}  // namespace Morvel

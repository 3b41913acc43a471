// Running one parse: success hands over the parsed line; a syntax error frees what was built.
#include "frontend/Parser.h"

#include "base/Exception.h"
#include "base/MemoryBound.h"
#include "base/Output.h"
#include "frontend/Disposable.h"
#include "frontend/GrammarActions.h"
#include "frontend/Scanner.h"
#include "frontend/grammar.tab.hh"

namespace Morvel {

Parser::Parser(Output* output, std::istream* input, std::ostream* output_stream) : output_(output) {
    if (input != nullptr) init(input, output_stream);
}

Parser::~Parser() = default;

void Parser::init(std::istream* input, std::ostream* output_stream) {
    parser_.reset();
    scanner_ = std::make_unique<Scanner>(input, output_stream);
    line_ = parser_line();
    parser_ = std::make_unique<LineParser>(*scanner_, line_);
}

std::unique_ptr<parser_line> Parser::parse() {
    std::unique_ptr<parser_line> parsed;
    try {
        parser_->parse();
        parsed = std::make_unique<parser_line>(line_);
        // The parsed objects now belong to the line: drop the registry without freeing them.
        delete toDeleteAll;
        toDeleteAll = nullptr;
    } catch (Exception* raised) {
        std::unique_ptr<Exception> error(raised);
        std::unique_ptr<Disposable> registry(error->getDisp() != nullptr ? error->getDisp()
                                                                         : toDeleteAll);
        toDeleteAll = nullptr;
        if (registry) registry->clear();
        output_->print(error.get());
    } catch (const std::bad_alloc&) {
        // What the parse built so far is freed, as after a syntax error.
        std::unique_ptr<Disposable> registry(toDeleteAll);
        toDeleteAll = nullptr;
        if (registry) registry->clear();
        Exception error(out_of_memory_message());
        output_->print(&error);
    }
    // Grammar actions copy token values, so none is referenced after the parse.
    toDelete.clear();
    discard_fact_rows();
    return parsed;
}

void report_syntax_error(const location& where, const std::string& message) {
    Disposable* registry = toDeleteAll;
    toDeleteAll = nullptr;
    throw new Exception(message + " at " + location2string(where) + "\n", registry);
}

}  // namespace Morvel

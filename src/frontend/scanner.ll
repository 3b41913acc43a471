/* Tokens of the Vesk language: keywords, punctuation, operators and data tokens with Values. */
%{
#include <climits>
#include <cstdlib>

#include "frontend/Scanner.h"

using Token = Morvel::LineParser::token;

#undef YY_DECL
#define YY_DECL int Morvel::Scanner::yylex(LineParser::semantic_type* yylval, \
                                           LineParser::location_type* yylloc)
/* Every rule records the location of its text before its action runs. */
#define YY_USER_ACTION record_location(yylloc);
/* Read as much as the buffer holds: a long token is then re-scanned only a logarithmic number
   of times as the buffer grows, instead of once per small read. */
#define YY_READ_BUF_SIZE (1 << 20)

namespace {

// Integer token text to a 32-bit value; texts outside the range saturate at its ends.
std::int32_t saturating_atoi(const char* text) {
    bool negative = *text == '-';
    if (negative) ++text;
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace
%}

%option c++ 8bit batch never-interactive noyywrap nounput noinput nodefault noyylineno
%option yyclass="Morvel::Scanner"

%x IN_STRING

DIGIT       [0-9]
IDCHAR      [A-Za-z0-9_-]
NUMBER      -?(0|[1-9]{DIGIT}*)
DATE        [0-3]{DIGIT}-[01]{DIGIT}-[12]{DIGIT}{3}

%%

"module"            return Token::MODULE;
"modules"           return Token::MODULES;
"group"             return Token::GROUP;
"beliefs"           return Token::BELIEFS;
"action"            return Token::ACTION;
"problem"           return Token::PROBLEM;
"end"               return Token::END;
"domains"           return Token::DOMAINS;
"relations"         return Token::RELATIONS;
"rules"             return Token::RULES;
"facts"             return Token::FACTS;
"constraints"       return Token::CONSTRAINTS;
"rigid"             return Token::RIGID;
"flexible"          return Token::FLEXIBLE;
"members"           return Token::MEMBERS;
"worlds"            return Token::WORLDS;
"true_when"         return Token::TRUE_WHEN;
"false_when"        return Token::FALSE_WHEN;
"inconsitent_when"  return Token::INCONSISTENT_WHEN;
"preconditions"     return Token::PRECONDITIONS;
"postconditions"    return Token::POSTCONDITIONS;
"add"               return Token::ADD;
"remove"            return Token::REMOVE;
"composite"         return Token::COMPOSITE;
"actions"           return Token::ACTIONS;
"problems"          return Token::PROBLEMS;
"goal"              return Token::GOAL;
"max_depth"         return Token::MAX_DEPTH;
"heuristics"        return Token::HEURISTICS;
"random"            return Token::RANDOM;
"composite_first"   return Token::COMPOSITE_FIRST;
"goal_probing"      return Token::GOAL_PROBING;
"none"              return Token::NONE;
"disallow_failed_preconditions" return Token::DISALLOW_FAILED_PRECONDITIONS;
"increase_rating_only"          return Token::INCREASE_RATING_ONLY;
"strict_increase_rating_only"   return Token::STRICT_INCREASE_RATING_ONLY;
"import"            return Token::IMPORT;
"print"             return Token::PRINT;
"clear"             return Token::CLEAR;
"execute"           return Token::EXECUTE;
"debug"             return Token::DEBUG;
"enable"            return Token::ENABLE;
"disable"           return Token::DISABLE;
"help"              return Token::HELP;
"exit"|"quit"       return Token::EXIT;
"literal"           return Token::CONST_T;
"string"            return Token::STRING_T;
"integer"           return Token::INTEGER_T;
"real"              return Token::REAL_T;
"logic"             return Token::LOGIC_T;
"date"              return Token::DATE_T;
"date_time"         return Token::DATE_TIME_T;
"Bel"               return Token::BEL;
"as"                return Token::AS;
"forall"            return Token::FORALL;
"exists"            return Token::EXISTS;
"in"                return Token::IN;
"#all"              return Token::SHARP_ALL;
"#true"             return Token::SHARP_TRUE;
"#false"            return Token::SHARP_FALSE;
"#inconsistent"     return Token::SHARP_INCONSISTENT;
"#unknown"          return Token::SHARP_UNKNOWN;
":-"                return Token::IMPL;
","                 return Token::COMMA;
"."                 return Token::DOT;
":"                 return Token::COLON;
"("                 return Token::OPEN_PARENTHESIS;
")"                 return Token::CLOSE_PARENTHESIS;
"{"                 return Token::OPEN_CURLY;
"}"                 return Token::CLOSE_CURLY;
"["                 return Token::OPEN_BRACKETS;
"]"                 return Token::CLOSE_BRACKETS;
";;"                return Token::SEMICOLON;
"&"                 return Token::AND;
"|"                 return Token::OR;
"||"                return Token::PARALLEL;
";"                 return Token::SEQUENTIAL;
"!"                 return Token::EXCLAMATION;
"~"                 return Token::TILDA;
"-"                 return Token::MINUS;
"+"                 return Token::PLUS;
"*"                 return Token::MULTIPLY;
"/"                 return Token::DIVIDE;
"="                 return Token::ASSIGN;
"->"                return Token::ARROW;
"=>"                return Token::IF_ARROW;
"=="                return Token::EQ;
"!="                return Token::NEQ;
">"                 return Token::GT;
">="                return Token::GTE;
"<"                 return Token::LT;
"<="                return Token::LTE;

"//"[^\n]*/\n       /* a comment runs up to a line-feed, which must be present */

"true"|"false"|"unknown"|"inconsistent"|"incons" {
                        yylval->value = make_value(new Value(std::string(yytext)));
                        return Token::LOGIC;
                    }

\"                  { strbuf.assign(1, '"'); BEGIN(IN_STRING); }
<IN_STRING>\"       {
                        strbuf += '"';
                        BEGIN(INITIAL);
                        yylval->value = make_value(new Value(strbuf));
                        return Token::STRING;
                    }
<IN_STRING>\\\"     strbuf += "\\\"";
<IN_STRING>[^"\\]+  {
                        /* a run of plain characters, located as its last character alone would
                           be, so that an unterminated string ends where a character-wise
                           reading would end */
                        strbuf.append(yytext, yyleng);
                        last_location_.begin.column = colnum - 1;
                    }
<IN_STRING>\\       strbuf += '\\';

[a-z]{IDCHAR}*|_+[A-Za-z0-9]{IDCHAR}* {
                        yylval->value = make_value(new Value(std::string(yytext, yyleng)));
                        return Token::ID;
                    }
[A-Z]{IDCHAR}*      {
                        yylval->value = make_value(new Value(std::string(yytext, yyleng)));
                        return Token::VARIABLE;
                    }
{NUMBER}\.{DIGIT}*  {
                        yylval->value = make_value(new Value(std::atof(yytext)));
                        return Token::REAL;
                    }
{DATE}              {
                        yylval->value = make_value(new Value(std::string(yytext, yyleng)));
                        return Token::DATE;
                    }
{DATE}" "[0-2]{DIGIT}:[0-5]{DIGIT} {
                        yylval->value = make_value(new Value(std::string(yytext, yyleng)));
                        return Token::DATE_TIME;
                    }
{NUMBER}            {
                        yylval->value = make_value(new Value(saturating_atoi(yytext), INTEGER));
                        return Token::INTEGER;
                    }
[ \t]               /* blanks separate tokens */
\r?\n               colnum = 0;
.                   {
                        yylval->value = make_value(new Value(std::string(yytext, yyleng)));
                        return Token::INVALID;
                    }

<INITIAL,IN_STRING><<EOF>> {
                        /* end of input reports the location of the last text matched; an
                           unterminated string is dropped */
                        *yylloc = last_location_;
                        return Token::END_OF_INPUT;
                    }

%%

namespace Morvel {

int colnum = 0;
std::string strbuf;
std::vector<std::unique_ptr<Value>> toDelete;

Scanner::Scanner(std::istream* in, std::ostream* out) : yyFlexLexer(in, out) { colnum = 0; }

void Scanner::record_location(LineParser::location_type* location) {
    for (int i = 0; i < yyleng; ++i) {
        if (yytext[i] == '\n') ++line_;
    }
    location->begin.line = location->end.line = line_;
    location->begin.column = colnum;
    colnum += yyleng;
    location->end.column = colnum;
    last_location_ = *location;
}

Value* Scanner::make_value(Value* value) {
    toDelete.emplace_back(value);
    return value;
}

int yylex(LineParser::semantic_type* value, LineParser::location_type* location, Scanner& scanner) {
    return scanner.yylex(value, location);
}

}  // namespace Morvel

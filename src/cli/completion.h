#pragma once
// Shell completion for varnel (bash, zsh, fish), written from the commands' own option tables:
// every command, option and fixed value the tool takes, in each shell's own form.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace varnel::cli {

// What an option's value completes to. Most options are found out from their tables: --room
// (room numbers, all, ranges), -j/--jobs (thread counts), CLI::IsMember (its words),
// CLI::Range of integers (its numbers), numbers and addresses (nothing); text values are file
// names. An option of a kind the tables do not tell says so here.
void CompleteAsWords(CLI::Option* option, std::vector<std::string> words);      // one of the words
void CompleteAsCommaList(CLI::Option* option, std::vector<std::string> words);  // a,b,c of the words
void CompleteAsNothing(CLI::Option* option);                                    // no suggestions

void PrintBashCompletion(CLI::App& app);
void PrintZshCompletion(CLI::App& app);
void PrintFishCompletion(CLI::App& app);

}  // namespace varnel::cli

#pragma once

#include "base/CommandIo.h"

namespace qorvane {

/// `qorvane pick [--digits PATTERN] [--contains S] [--run N] [--count M --digit D]
/// [--carrier 移动|联通|电信] [--range LOW HIGH] [FILE]`: the items a move with these criteria
/// would take, one per line. Every option given must hold.
int runPickCommand(std::span<const std::string> args, CommandIo& io);

/// `qorvane export all|batch|prefix|repeat|region|carrier --to BASE [--size N] [--once]
/// [--digits N] [--carrier C | --range LOW HIGH] [FILE]`: writes the mode's files beside BASE
/// and prints the items that stay in the list. Exit code 1 when a file could not be written
/// (its items stay) or nothing met the carrier or range.
int runExportCommand(std::span<const std::string> args, CommandIo& io);

} // namespace qorvane

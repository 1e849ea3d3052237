#pragma once

#include "Nodes.h"

#include <memory>

namespace script {

// Parses a unit into its tree with every name resolved; a syntax error raises EJvInterpreterError.
std::shared_ptr<TUnit> ParseUnit(const QString& source);

} // namespace script

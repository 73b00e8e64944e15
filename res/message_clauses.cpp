/*
 * Pairs each message named X_CLAUSE with the message named X and checks that both take the same
 * placeholders. Returns a map from X's id to the clause's id, and throws when X is missing or its
 * placeholders differ.
 */
#include "res/message_clauses.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "res/message_rules.h"

namespace {

constexpr std::string_view kClauseSuffix = "_CLAUSE";

bool IsClauseName(std::string_view strName)
{
    // The size test keeps a bare "_CLAUSE" from counting as the clause of an empty name.
    return strName.size() > kClauseSuffix.size() && strName.ends_with(kClauseSuffix);
}

std::map<std::string, int32_t> IdsByName(const MessageCatalogue& catalogue)
{
    std::map<std::string, int32_t> ids;
    for (const auto& [nId, message] : catalogue)
        ids.emplace(message.strName, nId);
    return ids;
}

}  // namespace

std::map<int32_t, int32_t> ClauseForms(const MessageCatalogue& catalogue)
{
    const std::map<std::string, int32_t> ids = IdsByName(catalogue);
    std::map<int32_t, int32_t> clauses;
    for (const auto& [nClauseId, clause] : catalogue) {
        if (!IsClauseName(clause.strName))
            continue;
        const std::string strName = clause.strName.substr(0, clause.strName.size() - kClauseSuffix.size());
        const auto it = ids.find(strName);
        if (it == ids.end())
            throw std::invalid_argument(clause.strName + " is the clause form of " + strName + ", which is missing");
        const CatalogueMessage& message = catalogue.at(it->second);
        if (PlaceholderKinds(clause.strText) != PlaceholderKinds(message.strText))
            throw std::invalid_argument(clause.strName + " must take the same placeholders as " + strName);
        clauses.emplace(it->second, nClauseId);
    }
    return clauses;
}

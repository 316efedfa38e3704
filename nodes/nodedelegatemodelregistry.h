#pragma once

// Makes node models by model name. Filled once with one creator per node
// type; the first registration of a name wins and keeps its category.

#include "nodes/nodedelegatemodel.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace QtNodes {

class NodeDelegateModelRegistry
{
public:
    using RegistryItemPtr = std::unique_ptr<NodeDelegateModel>;
    using RegistryItemCreator = std::function<RegistryItemPtr()>;

    // Makes one model to read its name and destroys it again. A creator
    // that makes nothing registers nothing.
    void registerModelType(RegistryItemCreator fnCreator, const QString &strCategory);
    // Exactly that name, letter case included; none when it is not registered.
    RegistryItemPtr create(const QString &strModelName) const;
    const QHash<QString, QString> &modelCategories() const { return m_objModelCategories; }

private:
    QHash<QString, QString> m_objModelCategories;
    QHash<QString, RegistryItemCreator> m_objCreators;
};

} // namespace QtNodes

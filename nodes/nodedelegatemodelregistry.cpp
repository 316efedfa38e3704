/*
 * Maps model names to creators and categories. Registration learns the name from a trial model;
 * create then runs the stored creator for a new model at each call.
 */
#include "nodes/nodedelegatemodelregistry.h"

namespace QtNodes {

void NodeDelegateModelRegistry::registerModelType(RegistryItemCreator fnCreator, const QString &strCategory)
{
    if (!fnCreator)
        return;
    const RegistryItemPtr pProbe = fnCreator();
    if (!pProbe)
        return;
    const QString strName = pProbe->name();
    if (m_objCreators.contains(strName))
        return;
    // The creator is moved away here, after its last call. Both tables get the name together, so
    // they hold the same keys.
    m_objCreators.insert(strName, std::move(fnCreator));
    m_objModelCategories.insert(strName, strCategory);
}

NodeDelegateModelRegistry::RegistryItemPtr NodeDelegateModelRegistry::create(const QString &strModelName) const
{
    const auto itCreator = m_objCreators.constFind(strModelName);
    if (itCreator == m_objCreators.constEnd())
        return nullptr;
    return itCreator.value()();
}

} // namespace QtNodes

#pragma once

// The registry of every flow node type: model name → creator, with the
// node's type id in decimal as its category.

#include "nodes/nodedelegatemodelregistry.h"

#include <memory>

std::shared_ptr<QtNodes::NodeDelegateModelRegistry> RegisterFlowModels();

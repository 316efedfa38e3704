/*
 * Builds the registry from which flow nodes are created by model name. RegisterFlowModels calls
 * RegisterModel once per model class; that helper looks the model's name up in the node type
 * table, takes the category from the entry found and hands the registry a creator. A new node type
 * therefore needs its include, its RegisterModel line and a table entry with exactly the name its
 * model returns. A class without an entry still compiles and is left out at run time with a
 * warning.
 */
#include "flow/registerflowmodels.h"

#include "flow/flowmodelabs.h"
#include "flow/flowmodelacos.h"
#include "flow/flowmodeladd.h"
#include "flow/flowmodelasin.h"
#include "flow/flowmodelswitch.h"
#include "flow/flowmodeldataselhight.h"
#include "flow/flowmodeldatasellow.h"
#include "flow/flowmodeldataselmid.h"
#include "flow/flowmodeldatamux.h"
#include "flow/flowmodelbitmux.h"
#include "flow/flowmodelanalogswitch.h"
#include "flow/flowmodeldigiswitch.h"
#include "flow/flowmodeladconvt.h"
#include "flow/flowmodeldaconvt.h"
#include "flow/flowmodelaglimit.h"
#include "flow/flowmodeloverlimitmt.h"
#include "flow/flowmodelratemt.h"
#include "flow/flowmodelratectrl.h"
#include "flow/flowmodelinputfixdata.h"
#include "flow/flowmodelrandom.h"
#include "flow/flowmodeldataaddup.h"
#include "flow/flowmodeleventcount.h"
#include "flow/flowmodeldatabuffer.h"
#include "flow/flowmodellabel.h"
#include "flow/flowmodelend.h"
#include "flow/flowmodeltext.h"
#include "flow/flowmodelcomparator1.h"
#include "flow/flowmodelcomparator2.h"
#include "flow/flowmodelcomparator3.h"
#include "flow/flowmodelcomparator4.h"
#include "flow/flowmodelbitand.h"
#include "flow/flowmodelbitor.h"
#include "flow/flowmodelbitxor.h"
#include "flow/flowmodelbitnot.h"
#include "flow/flowmodelbitsetpref.h"
#include "flow/flowmodelbitrsetpref.h"
#include "flow/flowmodelbitdtc.h"
#include "flow/flowmodelatan.h"
#include "flow/flowmodelcos.h"
#include "flow/flowmodelcot.h"
#include "flow/flowmodeldegrees.h"
#include "flow/flowmodeldiv.h"
#include "flow/flowmodelln.h"
#include "flow/flowmodellog.h"
#include "flow/flowmodellog10.h"
#include "flow/flowmodelmlt.h"
#include "flow/flowmodelmod.h"
#include "flow/flowmodelneg.h"
#include "flow/flowmodelpow.h"
#include "flow/flowmodelradian.h"
#include "flow/flowmodelrmd.h"
#include "flow/flowmodelrounding.h"
#include "flow/flowmodelsin.h"
#include "flow/flowmodelsqrt.h"
#include "flow/flowmodelsub.h"
#include "flow/flowmodeltan.h"
#include "flow/flownodetypes.h"
#include "flow/flowmodellua.h"
#include "flow/flowmodelmeter.h"
#include "flow/flowmodelpolyctrl.h"
#include "flow/flowmodeltagalarm.h"
// Timed, clock, PID, device and multi-control nodes.
#include "flow/flowmodelclock.h"
#include "flow/flowmodeldatetime.h"
#include "flow/flowmodeldelay.h"
#include "flow/flowmodeldevcmdanalog.h"
#include "flow/flowmodeldevcmddigital.h"
#include "flow/flowmodeldevdataanalog.h"
#include "flow/flowmodeldevdatadigital.h"
#include "flow/flowmodelfallpulse.h"
#include "flow/flowmodelmulticmd.h"
#include "flow/flowmodelmultictrl.h"
#include "flow/flowmodeloffdelay.h"
#include "flow/flowmodelondelay.h"
#include "flow/flowmodelpidincr.h"
#include "flow/flowmodelpidpos.h"
#include "flow/flowmodelpulsebtn.h"
#include "flow/flowmodelpulsegen.h"
#include "flow/flowmodelrdctrl.h"
#include "flow/flowmodelrisepulse.h"
#include "flow/flowmodeltimer.h"
#include "flow/flowmodeltriggerpulse.h"
#include "flow/flowmodelwait.h"
#include "flow/flowmodelwipedelay.h"

#include <QDebug>

using QtNodes::NodeDelegateModelRegistry;

namespace {

// The category comes from the node type table, found by the model name.
template <class T>
void RegisterModel(NodeDelegateModelRegistry &objRegistry)
{
    // A temporary model is built just to ask for its name, so T needs a default constructor, and
    // that constructor and the destructor run during registration. They must cope with a model
    // that never joins a flow. If a constructor creates widgets, the QApplication has to exist
    // before RegisterFlowModels is called.
    const FLOW_NODE_TYPE_S *pType = FindFlowNodeType(T().name());
    if (!pType) {
        // One missing table entry costs only this type: the function returns without registering
        // it, and the remaining models are still registered. The log line is the only sign, as
        // nothing is returned to the caller.
        qWarning() << "RegisterFlowModels: no node type is named" << T().name();
        return;
    }
    // The lambda captures nothing, so the registry may keep it after this function has returned.
    // Each call makes a new model and passes its ownership to the caller. The category is derived
    // from the type id in the table entry, so changing that id changes the category too.
    objRegistry.registerModelType([]() { return std::make_unique<T>(); }, FlowNodeCategory(pType->nTypeID));
}

} // namespace

std::shared_ptr<NodeDelegateModelRegistry> RegisterFlowModels()
{
    // Each call builds a new, separate registry; nothing is cached between calls. The shared
    // pointer keeps it alive, and the reference below only saves dereferencing it in every line.
    auto pRegistry = std::make_shared<NodeDelegateModelRegistry>();
    NodeDelegateModelRegistry &objRegistry = *pRegistry;

    // The order of these calls has no influence on a type's category, which depends on the table
    // entry alone. A line may be moved within the list without changing it.
    RegisterModel<CFlowModelAdd>(objRegistry);
    RegisterModel<CFlowModelSub>(objRegistry);
    RegisterModel<CFlowModelMlt>(objRegistry);
    RegisterModel<CFlowModelDiv>(objRegistry);
    RegisterModel<CFlowModelRmd>(objRegistry);
    RegisterModel<CFlowModelMod>(objRegistry);
    RegisterModel<CFlowModelPow>(objRegistry);
    RegisterModel<CFlowModelLog>(objRegistry);
    RegisterModel<CFlowModelAbs>(objRegistry);
    RegisterModel<CFlowModelNeg>(objRegistry);
    RegisterModel<CFlowModelRounding>(objRegistry);
    RegisterModel<CFlowModelSin>(objRegistry);
    RegisterModel<CFlowModelCos>(objRegistry);
    RegisterModel<CFlowModelTan>(objRegistry);
    RegisterModel<CFlowModelCot>(objRegistry);
    RegisterModel<CFlowModelASin>(objRegistry);
    RegisterModel<CFlowModelACos>(objRegistry);
    RegisterModel<CFlowModelATan>(objRegistry);
    RegisterModel<CFlowModelDegrees>(objRegistry);
    RegisterModel<CFlowModelRadian>(objRegistry);
    RegisterModel<CFlowModelSqrt>(objRegistry);
    RegisterModel<CFlowModelLog10>(objRegistry);
    RegisterModel<CFlowModelLn>(objRegistry);
    // The four comparators are separate classes, so each needs its own name and its own table
    // entry.
    RegisterModel<CFlowModelComparator1>(objRegistry);
    RegisterModel<CFlowModelComparator2>(objRegistry);
    RegisterModel<CFlowModelComparator3>(objRegistry);
    RegisterModel<CFlowModelComparator4>(objRegistry);
    RegisterModel<CFlowModelBitAND>(objRegistry);
    RegisterModel<CFlowModelBitOR>(objRegistry);
    RegisterModel<CFlowModelBitXOR>(objRegistry);
    RegisterModel<CFlowModelBitNOT>(objRegistry);
    RegisterModel<CFlowModelBitSetPref>(objRegistry);
    RegisterModel<CFlowModelBitRSetPref>(objRegistry);
    RegisterModel<CFlowModelBitDtc>(objRegistry);
    // The spelling of a C++ class name plays no part in the lookup. What has to match the table is
    // the text returned by name(), so renaming a class is harmless while changing that text is
    // not.
    RegisterModel<CFlowModelDataSelHight>(objRegistry);
    RegisterModel<CFlowModelDataSelLow>(objRegistry);
    RegisterModel<CFlowModelDataSelMid>(objRegistry);
    RegisterModel<CFlowModelDataMux>(objRegistry);
    RegisterModel<CFlowModelBitMux>(objRegistry);
    RegisterModel<CFlowModelAnalogSwitch>(objRegistry);
    RegisterModel<CFlowModelDigiSwitch>(objRegistry);
    RegisterModel<CFlowModelSwitch>(objRegistry);
    RegisterModel<CFlowModelADConvt>(objRegistry);
    RegisterModel<CFlowModelDAConvt>(objRegistry);
    RegisterModel<CFlowModelAGLimit>(objRegistry);
    RegisterModel<CFlowModelOverLimitMt>(objRegistry);
    RegisterModel<CFlowModelRateMt>(objRegistry);
    RegisterModel<CFlowModelRateCtrl>(objRegistry);
    RegisterModel<CFlowModelInputFixData>(objRegistry);
    RegisterModel<CFlowModelRandom>(objRegistry);
    RegisterModel<CFlowModelDataAddup>(objRegistry);
    RegisterModel<CFlowModelEventCount>(objRegistry);
    RegisterModel<CFlowModelDataBuffer>(objRegistry);
    RegisterModel<CFlowModelLabel>(objRegistry);
    RegisterModel<CFlowModelEnd>(objRegistry);
    RegisterModel<CFlowModelText>(objRegistry);
    RegisterModel<CFlowModelLUA>(objRegistry);
    RegisterModel<CFlowModelMeter>(objRegistry);
    RegisterModel<CFlowModelTagAlarm>(objRegistry);
    RegisterModel<CFlowModelPolyCtrl>(objRegistry);

    // Timed, clock, PID, device and multi-control nodes.
    RegisterModel<CFlowModelOnDelay>(objRegistry);
    RegisterModel<CFlowModelOffDelay>(objRegistry);
    RegisterModel<CFlowModelWipeDelay>(objRegistry);
    RegisterModel<CFlowModelRisePulse>(objRegistry);
    RegisterModel<CFlowModelFallPulse>(objRegistry);
    RegisterModel<CFlowModelTriggerPulse>(objRegistry);
    RegisterModel<CFlowModelPulseBtn>(objRegistry);
    RegisterModel<CFlowModelPulseGen>(objRegistry);
    RegisterModel<CFlowModelDelay>(objRegistry);
    RegisterModel<CFlowModelWait>(objRegistry);
    RegisterModel<CFlowModelTimer>(objRegistry);
    RegisterModel<CFlowModelClock>(objRegistry);
    RegisterModel<CFlowModelDateTime>(objRegistry);
    RegisterModel<CFlowModelPIDPos>(objRegistry);
    RegisterModel<CFlowModelPIDIncr>(objRegistry);
    RegisterModel<CFlowModelDevDataAnalog>(objRegistry);
    RegisterModel<CFlowModelDevDataDigital>(objRegistry);
    RegisterModel<CFlowModelDevCMDAnalog>(objRegistry);
    RegisterModel<CFlowModelDevCMDDigital>(objRegistry);
    RegisterModel<CFlowModelMultiCtrl>(objRegistry);
    RegisterModel<CFlowModelMultiCMD>(objRegistry);
    RegisterModel<CFlowModelRdCtrl>(objRegistry);

    // The caller shares ownership from here on; no reference to the registry is kept in this code.
    return pRegistry;
}

/*
 * Gives records a default local row that equals their server map.
 */
#include "bean/i_bean.h"

IBean::~IBean() = default;

nlohmann::ordered_json IBean::toDbJson() const { return toJson(); }

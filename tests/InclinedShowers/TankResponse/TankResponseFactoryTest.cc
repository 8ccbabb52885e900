// The factory picks the model by the element's exact name.

#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <tls/TankResponseFactory.h>
#include <utl/NonExistentComponentException.h>
#include <utl/Reader.h>

#include <gtest/gtest.h>

namespace {

utl::Branch
Element(const std::string& name)
{
  return utl::Reader::FromString("<" + name +
                                 "><ParameterMean>0 0 0 0 0 0</ParameterMean>"
                                 "<ParameterSigma>1.6 0 0 0 0</ParameterSigma></" +
                                 name + ">")
      .GetTopBranch();
}

TEST(TankResponseFactory, SimpleNameGivesTheSimpleModel)
{
  tls::VTankResponse& model = tls::TankResponseFactory::GetInstance().GetTankResponse(Element("SimpleTankResponse"));
  EXPECT_NE(dynamic_cast<SimpleTankResponseNS::TankResponse*>(&model), nullptr);
  EXPECT_EQ(&model, &tls::TankResponseFactory::GetInstance().GetTankResponse(Element("SimpleTankResponse")));
}

TEST(TankResponseFactory, OtherNamesThrowWithTheNameAppended)
{
  for (const std::string name : {"simpletankresponse", "SimpleTankResponse2", "TankResponse", "Simple"}) {
    try {
      tls::TankResponseFactory::GetInstance().GetTankResponse(Element(name));
      ADD_FAILURE() << name << " was accepted";
    } catch (const utl::NonExistentComponentException& error) {
      EXPECT_EQ(error.GetMessage(), "unknown TankResponse class: " + name);
    }
  }
}

}  // namespace

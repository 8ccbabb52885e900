// The factory picks the model by the element's exact name.

#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <InclinedShowers/TankResponse/Skelmar/TankResponse.h>
#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <tls/TankResponseFactory.h>
#include <utl/NonExistentComponentException.h>
#include <utl/Reader.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

utl::Branch
SimpleElement(const std::string& meanCorrection)
{
  return utl::Reader::FromString("<SimpleTankResponse><ParameterMean>" + meanCorrection +
                                 " 0 0 0 0 0</ParameterMean><ParameterSigma>1.6 0 0 0 0</ParameterSigma>"
                                 "</SimpleTankResponse>")
      .GetTopBranch();
}

TEST(TankResponseFactory, CreateGivesIndependentModels)
{
  const std::unique_ptr<tls::VTankResponse> plain = tls::TankResponseFactory::Create(SimpleElement("0"));
  const std::unique_ptr<tls::VTankResponse> raised = tls::TankResponseFactory::Create(SimpleElement("0.5"));
  ASSERT_NE(dynamic_cast<SimpleTankResponseNS::TankResponse*>(plain.get()), nullptr);
  EXPECT_EQ(raised->Mean(0, 0, 1), 1.5 * plain->Mean(0, 0, 1));
  EXPECT_NE(plain.get(), &tls::TankResponseFactory::GetInstance().GetTankResponse(SimpleElement("0")));
}

TEST(TankResponseFactory, CreateDispatchesByName)
{
  const std::string examples = std::string(ORVANE_SOURCE_DIR) + "/examples/";
  const auto skelmar =
      tls::TankResponseFactory::Create(utl::Reader(examples + "SkelmarTankResponse.xml").GetTopBranch());
  EXPECT_NE(dynamic_cast<SkelmarTankResponseNS::TankResponse*>(skelmar.get()), nullptr);
  const auto tabular =
      tls::TankResponseFactory::Create(utl::Reader(examples + "TabularTankResponse.xml").GetTopBranch());
  EXPECT_NE(dynamic_cast<TabularTankResponseNS::TankResponse*>(tabular.get()), nullptr);
  try {
    tls::TankResponseFactory::Create(Element("Simple"));
    ADD_FAILURE() << "Simple was accepted";
  } catch (const utl::NonExistentComponentException& error) {
    EXPECT_EQ(error.GetMessage(), "unknown TankResponse class: Simple");
  }
}

}  // namespace

/*
 * Opens the library at run time as a host would, finds its two exported functions by name and
 * activates a class through the factory they lead to. The answer of canUnload is checked around
 * the life of the timer, so dlclose runs only when no object is expected to be alive.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <typeinfo>

#include "vemra/module/Module.h"

namespace VemraDX {
namespace {

TEST(Loading, AHostActivatesAClassByNameAfterDlopen) {
  // With RTLD_NOLOAD dlopen loads nothing, so null proves that the library was not in the process
  // yet.
  ASSERT_EQ(dlopen(VEMRA_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
  void* library = dlopen(VEMRA_LIBRARY, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto getFactory = reinterpret_cast<decltype(&DllGetActivationFactory)>(
      dlsym(library, "DllGetActivationFactory"));
  const auto canUnload =
      reinterpret_cast<decltype(&DllCanUnloadNow)>(dlsym(library, "DllCanUnloadNow"));
  ASSERT_TRUE(getFactory && canUnload);
  EXPECT_EQ(canUnload(), S_OK);

  std::shared_ptr<IActivationFactory> factory;
  ASSERT_EQ(getFactory(L"VemraDX.PlayTimer", &factory), S_OK);
  auto timer = factory->ActivateInstance();
  const Object& object = *timer;
  EXPECT_NE(std::string(typeid(object).name()).find("PlayTimer"), std::string::npos);

  EXPECT_EQ(getFactory(L"VemraDX.Nothing", &factory), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_FALSE(factory);
  // The failed lookup has emptied factory, so the timer alone keeps the answer at S_FALSE.
  EXPECT_EQ(canUnload(), S_FALSE);
  timer.reset();
  EXPECT_EQ(canUnload(), S_OK);
  EXPECT_EQ(dlclose(library), 0);
}

}  // namespace
}  // namespace VemraDX

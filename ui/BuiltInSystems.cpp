#include "ui/BuiltInSystems.h"

#include "core/SysList.h"
#include "core/System.h"
#include "systems/Brus.h"
#include "systems/Cathala.h"
#include "systems/Chirikov.h"
#include "systems/Chua.h"
#include "systems/HamTorus.h"
#include "systems/Henon.h"
#include "systems/Henon2.h"
#include "systems/Julia.h"
#include "systems/Julia3D.h"
#include "systems/KV.h"
#include "systems/Lorenz.h"
#include "systems/Mandel.h"
#include "systems/Mandel3D.h"
#include "systems/Meiss.h"
#include "systems/Mira1.h"
#include "systems/Mira1_fr.h"
#include "systems/Mira2.h"
#include "systems/Mira3.h"
#include "systems/MiraGum.h"
#include "systems/MiraJulia.h"
#include "systems/Newton.h"
#include "systems/Nonmonot.h"
#include "systems/Roessler.h"
#include "systems/Volterra.h"
#include "systems/Zaslav.h"

#include <array>

namespace tv {

namespace {

// The factory of a table row: `Make<TCathalaSystem>`.
template <class T> std::unique_ptr<TSystem> Make() {
    return std::make_unique<T>();
}

// To add a system, include its header above and put Make<TItsClass> into its row.
const std::array<TBuiltInSystem, 53> Table{{
    {"Cathala", "Map", Make<TCathalaSystem>},
    {"Chirikov", "Map", Make<TChirikovSystem>},
    {"Henon1", "Map", Make<THenonSystem>},
    {"Henon2", "Map", Make<THenon2System>},
    {"Julia inverse", "Map", nullptr},
    {"Julia 3D inverse", "Map", nullptr},
    {"Meiss-Gomez", "Map", Make<TMeissGomezSystem>},
    {"Mira1", "Map", Make<TMira1System>},
    {"Mira2", "Map", Make<TMira2System>},
    {"Mira3", "Map", Make<TMira3System>},
    {"Mira & Gumowski", "Map", Make<TMiraGumowskiSystem>},
    {"Nonmonoton", "Map", Make<TNonmonotTwistMapSystem>},
    {"Zaslavsky", "Map", Make<TZaslavskySystem>},
    {"Julia", "Fractal", Make<TJuliaSystem>},
    {"Julia 3D", "Fractal", Make<TJulia3DSystem>},
    {"Julia2", "Fractal", Make<TJulia2System>},
    {"Julia3", "Fractal", Make<TJulia_XSystem>},
    {"Julia4", "Fractal", Make<TJulia4System>},
    {"Mandelbrot", "Fractal", Make<TMandelbrotSystem>},
    {"Mandelbrot 3D", "Fractal", Make<TMandelbrot3DSystem>},
    {"Mira1 fractal", "Fractal", Make<TMira1_frSystem>},
    {"Mira3 fractal", "Fractal", Make<TMiraJuliaSystem>},
    {"Newton", "Fractal", Make<TNewtonSystem>},
    {"Brusselator", "ODE", Make<TBrSystem>},
    {"Chua", "ODE", Make<TChuaSystem>},
    {"Duffing", "ODE", nullptr},
    {"DuffingParam", "ODE", nullptr},
    {"DuffingPolyHarm", "ODE", nullptr},
    {"DuffingType", "ODE", nullptr},
    {"DuffingVanDerPole", "ODE", nullptr},
    {"Goodwin", "ODE", nullptr},
    {"Hamilton Torus", "ODE", Make<THamiltonTorusSystem>},
    {"Henon-Heiles", "ODE", nullptr},
    {"Kepler", "ODE", nullptr},
    {"Kepler1", "ODE", nullptr},
    {"Kolmogorov-Volterra", "ODE", Make<TKVSystem>},
    {"Lorenz", "ODE", Make<TLorenzSystem>},
    {"Model for Henon-Heiles", "ODE", nullptr},
    {"Pendulum", "ODE", nullptr},
    {"Pendulum Varnak", "ODE", nullptr},
    {"PendulumParam", "ODE", nullptr},
    {"PendulumPoly", "ODE", nullptr},
    {"Quadratical", "ODE", nullptr},
    {"Rayleigh", "ODE", nullptr},
    {"Roessler", "ODE", Make<TRoesslerSystem>},
    {"Rigid Body Dynamics", "ODE", nullptr},
    {"Volterra", "ODE", Make<TVolterraSystem>},
    {"Brusselator PDE", "PDE (Diffusion)", nullptr},
    {"Fitz Hugh - Nagumo", "PDE (Diffusion)", nullptr},
    {"Lengyel-Epstein", "PDE (Diffusion)", nullptr},
    {"Thermal Conductivity 2D", "PDE (Diffusion)", nullptr},
    {"Neuron Model 1", "Semi-discrete", nullptr},
    {"Neuron Model 2", "Semi-discrete", nullptr},
}};

} // namespace

std::span<const TBuiltInSystem> BuiltInSystemTable() {
    return Table;
}

void RegisterBuiltInSystems() {
    for (const TBuiltInSystem& row : Table)
        if (row.Create)
            RegisterSystem(row.Name, row.Category, "", row.Create());
}

} // namespace tv

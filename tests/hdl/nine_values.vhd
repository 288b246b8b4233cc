-- std_logic vectors through all nine values, integers, an enumerated state
-- that GHDL cannot dump, and a counter instance, as GHDL writes them.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity ticker is
  port (
    clk   : in  std_logic;
    rst   : in  std_logic;
    count : out std_logic_vector(11 downto 0);
    total : out integer);
end entity;

architecture rtl of ticker is
  signal n : integer range -1000 to 1000 := -5;
begin
  process (clk)
  begin
    if rising_edge(clk) then
      if rst = '1' then
        n <= -3;
      else
        n <= n + 7;
      end if;
    end if;
  end process;
  count <= std_logic_vector(to_signed(n, 12));
  total <= n * 1000;
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity nine_values_tb is
end entity;

architecture sim of nine_values_tb is
  type phase_t is (warm, busy, idle);
  constant nine : std_logic_vector(8 downto 0) := "UX01ZWLH-";

  signal clk    : std_logic := '0';
  signal rst    : std_logic := '1';
  signal levels : std_logic_vector(8 downto 0) := nine;
  signal level  : std_logic := 'U';
  signal wide   : std_logic_vector(39 downto 0) := (others => 'Z');
  signal count  : std_logic_vector(11 downto 0);
  signal total  : integer;
  signal phase  : phase_t := warm;
  signal done   : boolean := false;

  procedure check(name : string; radix : character; value : string) is
  begin
    report "CHECK " & time'image(now) & " nine_values_tb." & name & " " & radix & " " & value;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;

  counter : entity work.ticker
    port map (clk => clk, rst => rst, count => count, total => total);

  stimulus : process
  begin
    wait for 2 ns;
    check("levels", 'b', to_string(levels));
    check("level", 'b', to_string(level));
    check("wide", 'b', to_string(wide));
    check("count", 'b', to_string(count));
    check("total", 's', integer'image(total));
    rst <= '0' after 10 ns;
    phase <= busy;
    -- Signals change at rising edges and are checked at falling ones, where
    -- they have settled.
    for step in 1 to 9 loop
      wait until rising_edge(clk);
      -- Every position takes every value once over the nine steps.
      levels <= levels(7 downto 0) & levels(8);
      level <= nine(step - 1);
      wide(step * 4 - 1 downto step * 4 - 4) <= nine(9 - step) & "01" & nine(step - 1);
      wait until falling_edge(clk);
      check("levels", 'b', to_string(levels));
      check("level", 'b', to_string(level));
      check("wide", 'b', to_string(wide));
      check("count", 'b', to_string(count));
      check("total", 's', integer'image(total));
      check("counter.total", 's', integer'image(total));
    end loop;
    phase <= idle;
    done <= true;
    -- Times beyond 32 bits (of femtoseconds).
    wait for 5 us;
    level <= '1';
    wait for 1 ns;
    check("level", 'b', to_string(level));
    check("levels", 'b', to_string(levels));
    wait;
  end process;
end architecture;

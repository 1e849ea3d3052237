unit BenchIO;

// What the engine's bench runner answers, for the same programs compiled with fpc.
interface

procedure Report(const s: string);
function BenchSize: Integer;

implementation

uses SysUtils;

procedure Report(const s: string);
begin
  WriteLn(s);
end;

function BenchSize: Integer;
begin
  Result := StrToIntDef(GetEnvironmentVariable('BENCH_SIZE'), 0);
end;

end.
